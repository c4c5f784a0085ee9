# The two set-up commands: `make run` and `make test`. Both install what is
# missing (Debian packages only) before they build.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
STARFIELD_ARGS ?=

.PHONY: run test bench deps build build-asan test-release test-asan test-cross test-exhaustive web web-serve test-web clean

run: deps build
	./build/release/starfield $(STARFIELD_ARGS)

test: deps test-release test-asan test-cross test-web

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

# Ten times as many random operands for each operation as `make test` gives
# them, in both builds.
test-exhaustive: deps build build-asan
	STARFIELD_SOFT_PAIRS=20000000 ctest --preset release -j $(JOBS) -R 'SoftExtendedVsX87'
	STARFIELD_SOFT_PAIRS=20000000 ctest --preset asan -j $(JOBS) -R 'SoftExtendedVsX87'

# The web page in build/web: the program compiled to WebAssembly.
web: deps
	cmake --preset web >/dev/null
	cmake --build --preset web -j $(JOBS)

# Serves the page on this machine for a person to try (PORT=8000).
web-serve: web
	node scripts/web-serve.mjs build/web $(or $(PORT),8000)

# The page in headless chromium against the native program's run.
test-web: build web
	node tests/web/browser_test.mjs build/release/starfield build/web build/web-test

clean:
	rm -rf build
