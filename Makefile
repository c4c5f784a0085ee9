# The two set-up commands: `make run` and `make test`. Both install what is
# missing (Debian packages only) before they build.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
STARFIELD_ARGS ?=

.PHONY: run test bench deps build build-asan test-release test-asan test-cross test-exhaustive clean

run: deps build
	./build/release/starfield $(STARFIELD_ARGS)

test: deps test-release test-asan test-cross

bench: deps build
	./build/release/bench/starfield_bench --benchmark_counters_tabular=true

deps:
	@bash scripts/setup-deps.sh

build:
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)

build-asan:
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)

test-release: build
	ctest --preset release -j $(JOBS)

test-asan: build-asan
	ctest --preset asan -j $(JOBS)

# The same digests from aarch64 and 32-bit Arm builds under the emulator.
test-cross: deps
	JOBS=$(JOBS) bash tests/cross/run.sh

# Both arithmetics over every input of the star computations in both builds
# (the sanitizer build samples them in `make test`), and ten times as many
# random operands.
test-exhaustive: deps build build-asan
	STARFIELD_EXHAUSTIVE=1 STARFIELD_SOFT_PAIRS=20000000 ctest --preset release -j $(JOBS) \
	  -R 'Equivalence|SoftExtendedVsX87'
	STARFIELD_EXHAUSTIVE=1 ctest --preset asan -j $(JOBS) -R 'Equivalence'

clean:
	rm -rf build
