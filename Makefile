# The two set-up commands: `make run` and `make test`. Both install what is
# missing (Debian packages only) before they build.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
STARFIELD_ARGS ?=
FUZZ_SECONDS ?= 60
FUZZ_TARGETS = number_syntax line_editor key_decoder command_line

.PHONY: run test bench deps build build-asan test-release test-asan test-clang test-cross test-exhaustive fuzz clean

run: deps build
	./build/release/starfield $(STARFIELD_ARGS)

test: deps test-release test-asan test-clang test-cross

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

# The whole suite built with Clang as well.
test-clang: deps
	cmake --preset clang >/dev/null
	cmake --build --preset clang -j $(JOBS)
	ctest --preset clang -j $(JOBS)

# Each fuzz target for FUZZ_SECONDS under the sanitizers (Clang's libFuzzer).
fuzz: deps
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS) --target $(FUZZ_TARGETS:%=%_fuzz)
	bash tests/fuzz/run.sh build/fuzz $(FUZZ_SECONDS) $(FUZZ_TARGETS)

# The same digests from aarch64 and 32-bit Arm builds under the emulator.
test-cross: deps
	JOBS=$(JOBS) bash tests/cross/run.sh

# Ten times as many random operands for each operation as `make test` gives
# them, in both builds.
test-exhaustive: deps build build-asan
	STARFIELD_SOFT_PAIRS=20000000 ctest --preset release -j $(JOBS) -R 'SoftExtendedVsX87'
	STARFIELD_SOFT_PAIRS=20000000 ctest --preset asan -j $(JOBS) -R 'SoftExtendedVsX87'

clean:
	rm -rf build
