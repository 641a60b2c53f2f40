# The two commands of the README: `make run` plays the game, `make test` runs the tests.
# Both install what the build needs on a fresh machine (scripts/deps.sh) before they configure.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
ARGS ?=

.PHONY: run test bench fuzz deps demo-data clean format

deps:
	@bash scripts/deps.sh

run: deps
	cmake -S . -B build/run -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVUZ_TESTS=OFF
	cmake --build build/run -j $(JOBS)
	bash scripts/run.sh build/run $(ARGS)

test: deps
	cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DVUZ_SANITIZE=ON
	cmake --build build/test -j $(JOBS)
	cd build/test && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j $(JOBS) --timeout 600

bench: deps
	@bash scripts/bench-deps.sh
	cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DVUZ_TESTS=OFF -DVUZ_BENCH=ON -DVUZ_CHECKED=OFF
	cmake --build build/bench -j $(JOBS)
	./build/bench/bench/vuz_bench $(ARGS)

fuzz: deps
	CXX=clang++ CC=clang cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVUZ_TESTS=OFF \
	    -DVUZ_FUZZ=ON -DVUZ_SANITIZE=ON -DVUZ_SDL2=OFF
	cmake --build build/fuzz -j $(JOBS)
	bash scripts/fuzz.sh build/fuzz $(FUZZ_SECONDS)

format:
	find game platform app tools tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf build
