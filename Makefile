# The set-up commands: `make run` and `make test`. Both install what is
# missing (Debian packages only) before they build: `make run` what building
# and running need, `make test` that and what the tests need.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Most end-to-end tests wait on a clock or another program: ctest runs twice
# as many tests at once as there are processors.
TEST_JOBS ?= $(shell echo $$(( $(JOBS) * 2 )))
PROGRESS = bash scripts/progress.sh
STARFIELD_ARGS ?=
FUZZ_SECONDS ?= 60
FUZZ_TARGETS = number_syntax line_editor key_decoder command_line
# `make run KEYS='100\r'` types keys ahead without a second layer of quoting.
KEYS ?=
PREFIX ?= /usr/local
DESTDIR ?=
# Every make started below this one (CMake's builds, those the tests run)
# keeps quiet about the folders it enters and leaves.
MAKEFLAGS += --no-print-directory

.PHONY: run test bench deps deps-test build build-tests build-all build-asan test-release test-asan \
	build-benchmarks test-cross test-exhaustive test-bare-machine install uninstall package web web-serve \
	test-web fuzz clean run-test-release run-test-asan run-test-cross run-web run-test-web

run: deps build
	./build/release/starfield $(if $(KEYS),--keys='$(subst ','\'',$(KEYS))') $(STARFIELD_ARGS)

# Four builds: the release (GCC), the sanitizers (Clang, so that Clang's
# warnings and code are checked too), the cross check's other processors,
# the web page. Each build's tests, which mostly wait on the clock, run
# beside the next piece of work that keeps the processors busy: the release
# build's beside the sanitizer build; the sanitizer build's beside the cross
# check's builds and emulators and the web page's build and browsers. No
# test runs a benchmark: the release build's tests start without them, and
# they are compiled last (but for the frame's unhardened copy, which only
# make bench builds), at the lowest priority, so that they only take what
# the others leave of the processors. A step that has said nothing for
# ten seconds says that it is still at work.
test: deps-test build-tests
	@$(PROGRESS) test-release $(MAKE) run-test-release & tests=$$!; trap 'kill $$tests 2>/dev/null' INT TERM HUP; \
	  $(PROGRESS) build-asan $(MAKE) build-asan; built=$$?; wait $$tests; tests=$$?; [ $$built -eq 0 ] && [ $$tests -eq 0 ]
	@$(PROGRESS) test-cross $(MAKE) run-test-cross & cross=$$!; $(PROGRESS) test-web sh -c '$(MAKE) run-web && $(MAKE) run-test-web' & web=$$!; \
	  $(PROGRESS) build-bench nice -n 19 $(MAKE) build-benchmarks & bench=$$!; \
	  trap 'kill $$cross $$web $$bench 2>/dev/null' INT TERM HUP; \
	  $(PROGRESS) test-asan $(MAKE) run-test-asan; asan=$$?; wait $$cross; cross=$$?; wait $$web; web=$$?; \
	  wait $$bench; bench=$$?; [ $$asan -eq 0 ] && [ $$cross -eq 0 ] && [ $$web -eq 0 ] && [ $$bench -eq 0 ]

bench: deps-test build-all
	./build/release/bench/starfield_bench --benchmark_counters_tabular=true
	./build/release/bench/starfield_soft_bench --benchmark_counters_tabular=true
	./build/release/bench/starfield_portable_uint128_bench --benchmark_counters_tabular=true
	if [ -x build/release/bench/starfield_frame_bench_plain ]; then bash bench/hardening.sh \
	  build/release/bench/starfield_frame_bench_hardened build/release/bench/starfield_frame_bench_plain; fi

deps:
	@bash scripts/setup-deps.sh run

deps-test:
	@bash scripts/setup-deps.sh test

# The program alone, and what installing it takes.
build:
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS) --target starfield starfield_install_files

# The program and what the tests run (no benchmark).
build-tests:
	cmake --preset release -DSTARFIELD_TESTS=ON -DSTARFIELD_BENCH=OFF >/dev/null
	cmake --build --preset release -j $(JOBS)

# The benchmarks but the frame's unhardened copy (whose sources are the
# others', compiled with fewer flags), to see that they still build.
build-benchmarks:
	cmake --preset release -DSTARFIELD_TESTS=ON -DSTARFIELD_BENCH=ON >/dev/null
	cmake --build --preset release -j $(JOBS) --target starfield_benchmarks

# Everything, the tests and benchmarks included.
build-all:
	cmake --preset release -DSTARFIELD_TESTS=ON -DSTARFIELD_BENCH=ON >/dev/null
	cmake --build --preset release -j $(JOBS)

build-asan:
	cmake --preset asan -DSTARFIELD_TESTS=ON >/dev/null
	cmake --build --preset asan -j $(JOBS)

test-release: build-all
	@$(MAKE) run-test-release
test-asan: build-asan
	@$(MAKE) run-test-asan
# (The tests alone, of builds already made: make test runs them beside
# other work.)
run-test-release:
	ctest --preset release -j $(TEST_JOBS)
run-test-asan:
	ctest --preset asan -j $(TEST_JOBS)

# Each fuzz target for FUZZ_SECONDS under the sanitizers (Clang's libFuzzer).
fuzz: deps-test
	cmake --preset fuzz -DSTARFIELD_TESTS=ON >/dev/null
	cmake --build --preset fuzz -j $(JOBS) --target $(FUZZ_TARGETS:%=%_fuzz)
	bash tests/fuzz/run.sh build/fuzz $(FUZZ_SECONDS) $(FUZZ_TARGETS)

# The same digests from aarch64 and 32-bit Arm builds under the emulator.
test-cross: deps-test build-all
	@$(MAKE) run-test-cross
run-test-cross:
	JOBS=$(JOBS) bash tests/cross/run.sh build/release/tests/starfield_cross_check

# Ten times as many random operands for each operation as `make test` gives
# them, in both builds.
test-exhaustive: deps-test build-all build-asan
	STARFIELD_SOFT_PAIRS=20000000 ctest --preset release -j $(JOBS) -R 'SoftExtendedVsX87'
	STARFIELD_SOFT_PAIRS=20000000 ctest --preset asan -j $(JOBS) -R 'SoftExtendedVsX87'

# The README's first screen on a freshly bootstrapped minimal Debian, ending
# with its `make test` (long; needs root and Debian's archive).
test-bare-machine:
	bash tests/bare_machine/walkthrough.sh

# PREFIX and DESTDIR as usual; `make uninstall` removes what the last
# install wrote and the folders it created, and says so when there is
# nothing to remove.
install: deps build
	DESTDIR='$(DESTDIR)' cmake --install build/release --prefix '$(PREFIX)'

uninstall:
	@cmake -DRECORD='$(CURDIR)/build/release/installed_files.txt' -P cmake/uninstall.cmake

# build/release/package/starfield_<version>_<arch>.deb
package: deps build
	cd build/release && cpack -G DEB

# The web page in build/web: the program compiled to WebAssembly.
web: deps-test
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS) --target starfield_icons
	@$(MAKE) run-web
# (The page alone, once the release build has drawn the icons.)
run-web:
	cmake --preset web >/dev/null
	cmake --build --preset web -j $(JOBS)

# Serves the page on this machine for a person to try (PORT=8000).
web-serve: web
	node scripts/web-serve.mjs build/web $(or $(PORT),8000)

# The page in headless chromium against the native program's run, and its
# core in headless firefox-esr (Node 20's WebSocket is behind a flag).
test-web: build web
	@$(MAKE) run-test-web
run-test-web:
	bash tests/support/own_folder.sh node tests/web/browser_test.mjs build/release/starfield build/web build/web-test
	bash tests/support/own_folder.sh node --experimental-websocket tests/web/firefox_test.mjs build/release/starfield build/web

clean:
	rm -rf build
