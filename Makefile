# The two commands of the README: `make run` plays the game, `make test` runs the tests.
# Both install what the build needs on a fresh machine (scripts/deps.sh) before they configure.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
ARGS ?=
# Compiles go through ccache when it is installed (scripts/deps.sh installs it): a tree built again, after
# `make clean` or in another clone, takes its objects from the cache. CCACHE=0 builds without it.
CCACHE ?= $(shell command -v ccache 2>/dev/null)
# Line tables only (-g1): enough for sanitizer reports, backtraces and profiles, and about a quarter
# less compiling than full debug information. Configure a tree of your own for a debugger's full view.
DEBUGINFO = -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1 \
	-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
LAUNCHER = $(if $(filter-out 0,$(CCACHE)),-DCMAKE_CXX_COMPILER_LAUNCHER=$(CCACHE) -DCMAKE_C_COMPILER_LAUNCHER=$(CCACHE),\
	-UCMAKE_CXX_COMPILER_LAUNCHER -UCMAKE_C_COMPILER_LAUNCHER)

.PHONY: run test bench fuzz deps demo-data clean format

deps:
	@bash scripts/deps.sh

run: deps
	cmake -S . -B build/run $(LAUNCHER) $(DEBUGINFO) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVUZ_TESTS=OFF
	cmake --build build/run -j $(JOBS)
	bash scripts/run.sh build/run $(ARGS)

test: deps
	cmake -S . -B build/test $(LAUNCHER) $(DEBUGINFO) -DCMAKE_BUILD_TYPE=Debug -DVUZ_SANITIZE=ON
	cmake --build build/test -j $(JOBS)
	cd build/test && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j $(JOBS) --timeout 600

bench: deps
	@bash scripts/bench-deps.sh
	cmake -S . -B build/bench $(LAUNCHER) -DCMAKE_BUILD_TYPE=Release -DVUZ_TESTS=OFF -DVUZ_BENCH=ON -DVUZ_CHECKED=OFF
	cmake --build build/bench -j $(JOBS)
	./build/bench/bench/vuz_bench $(ARGS)

fuzz: deps
	CXX=clang++ CC=clang cmake -S . -B build/fuzz $(LAUNCHER) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVUZ_TESTS=OFF \
	    -DVUZ_FUZZ=ON -DVUZ_SANITIZE=ON -DVUZ_SDL2=OFF
	cmake --build build/fuzz -j $(JOBS)
	bash scripts/fuzz.sh build/fuzz $(FUZZ_SECONDS)

format:
	find game platform app tools tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf build
