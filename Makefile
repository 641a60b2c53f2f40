# The two commands of the README: `make run` plays the game, `make test` runs the tests.
# Both install what the build needs on a fresh machine (scripts/deps.sh) before they configure.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
ARGS ?=
# Compiles go through ccache when it is installed (scripts/deps.sh installs it): a tree built again, after
# `make clean` or in another clone, takes its objects from the cache. CCACHE=0 builds without it.
CCACHE ?= $(shell command -v ccache 2>/dev/null)
# Paths below the project are hashed relative to it, and the build directory is left out of the hash,
# so a second clone (or a second build tree) of the same sources takes its objects from the cache.
export CCACHE_BASEDIR ?= $(CURDIR)
export CCACHE_NOHASHDIR ?= 1
# Line tables only (-g1): enough for sanitizer reports, backtraces and profiles, and about a quarter
# less compiling than full debug information. Configure a tree of your own for a debugger's full view.
DEBUGINFO = -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1 \
	-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
LAUNCHER = $(if $(filter-out 0,$(CCACHE)),-DCMAKE_CXX_COMPILER_LAUNCHER=$(CCACHE) -DCMAKE_C_COMPILER_LAUNCHER=$(CCACHE),\
	-UCMAKE_CXX_COMPILER_LAUNCHER -UCMAKE_C_COMPILER_LAUNCHER)

.PHONY: run test release-vuz check-game bench fuzz deps demo-data clean format

deps:
	@bash scripts/deps.sh

run: deps
	cmake -S . -B build/run $(LAUNCHER) $(DEBUGINFO) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVUZ_TESTS=OFF
	cmake --build build/run -j $(JOBS)
	bash scripts/run.sh build/run $(ARGS)

# ctest takes each entry's time limit from the test tree (tests/CMakeLists.txt sizes each one from its
# own work), so a machine busy with other builds slows the tests without failing them. After the run,
# the entries whose CPU seconds went past their figures are named (they do not fail it).
# The replays of the demo's walks run through an optimised vuz too (build/test-release: the game and its
# tool only, no tests): the same walk must hash alike in both build types, and the long walks take a
# fifth of the sanitizer build's time there. The test tree is told where that vuz is.
RELEASE_TREE = build/test-release
test: deps release-vuz
	cmake -S . -B build/test $(LAUNCHER) $(DEBUGINFO) -DCMAKE_BUILD_TYPE=Debug -DVUZ_SANITIZE=ON -DVUZ_WERROR=ON \
	    -DVUZ_RELEASE_VUZ=$(CURDIR)/$(RELEASE_TREE)/vuz
	cmake --build build/test -j $(JOBS)
	cd build/test && { ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j $(JOBS); rc=$$?; \
	    bash $(CURDIR)/tests/support/cpu_summary.sh Testing/Temporary/LastTest.log; exit $$rc; }

release-vuz: deps
	cmake -S . -B $(RELEASE_TREE) $(LAUNCHER) -DCMAKE_BUILD_TYPE=Release -DVUZ_TESTS=OFF -DVUZ_WERROR=ON
	cmake --build $(RELEASE_TREE) -j $(JOBS) --target vuz vuztool

# The whole-game script through the sanitizer build as well (make test plays it through the optimised
# build twice): the two build types must print the golden trace's hashes.
check-game: deps release-vuz
	cmake -S . -B build/test $(LAUNCHER) $(DEBUGINFO) -DCMAKE_BUILD_TYPE=Debug -DVUZ_SANITIZE=ON -DVUZ_WERROR=ON \
	    -DVUZ_RELEASE_VUZ=$(CURDIR)/$(RELEASE_TREE)/vuz
	cmake --build build/test -j $(JOBS) --target vuz vuztool
	bash scripts/check-traces.sh --jobs 2 --second build/test/vuz $(RELEASE_TREE)/vuz $(RELEASE_TREE)/vuztool build/check-game game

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
