# Thin wrapper over CMake. `make run` and `make test` first install what a fresh Debian or
# Ubuntu machine lacks for them (tools/install-deps.sh, one profile each: `make run` only what
# the program and its window need, `make test` the whole suite's tools), then build into build/.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all deps deps-test configure run test clean format install deb

all: configure
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@tools/install-deps.sh build

deps-test:
	@tools/install-deps.sh test

configure:
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

# Every end of the program itself is status 1, so `make run` takes 1 (and 0, from --help or
# --version) as a normal end; a usage error (2) or any other status still fails. The build says
# one line; its whole log, in $(BUILD)/make-run.log, is shown only when it fails.
run: deps
	@mkdir -p "$(BUILD)"
	@log="$(BUILD)/make-run.log"; \
	if $(MAKE) --no-print-directory all >"$$log" 2>&1; then \
		echo "make run: $(BUILD)/zepha is up to date ($$(grep -c 'Building' "$$log") files compiled; log in $$log)"; \
	else \
		cat "$$log"; echo "make run: the build failed (log in $$log)" >&2; exit 1; \
	fi
	@status=0; "$(BUILD)/zepha" $(ARGS) || status=$$?; \
	if [ $$status -gt 1 ]; then echo "zepha ended with status $$status" >&2; exit $$status; fi

# A test that cannot run because a tool is missing fails, naming the tool; ZEPHA_ALLOW_SKIP=1
# lets it skip instead, and tools/run-ctest.sh then lists what was skipped and why. The suite
# asks for its tests outright (ZEPHA_TESTS=ON), so that a missing GoogleTest fails the
# configure step instead of leaving the tests out.
test: deps-test
	@$(MAKE) --no-print-directory configure
	@cmake -S . -B $(BUILD) -DZEPHA_TESTS=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	@tools/run-ctest.sh $(BUILD) $(JOBS)
	@$(MAKE) --no-print-directory test-sanitize
	@$(MAKE) --no-print-directory test-fuzz

format: deps-test
	clang-format -i $$(git ls-files '*.cpp' '*.h')
	@tools/npm-ready.sh tools/js
	tools/js/node_modules/.bin/prettier --write --log-level=warn $$(git ls-files '*.js' '*.mjs' '*.css')

clean:
	rm -rf $(BUILD)

# The whole suite again, end-to-end sessions included, built with AddressSanitizer and
# UndefinedBehaviorSanitizer. Every report aborts the process that made it, so a sanitizer
# finding can never pass for the program's own exit status 1.
.PHONY: test-sanitize test-fuzz fuzz
SANITIZE_BUILD ?= build-asan
SANITIZE_CXX ?= clang++-14
SANITIZE_OPTIONS = ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_string_checks=1 \
	UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1

test-sanitize: deps-test
	@test -f $(SANITIZE_BUILD)/CMakeCache.txt || cmake -S . -B $(SANITIZE_BUILD) \
		-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=$(SANITIZE_CXX) -DZEPHA_SANITIZE=ON \
		-DZEPHA_TESTS=ON $(CMAKE_FLAGS)
	$(SANITIZE_OPTIONS) cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	@$(SANITIZE_OPTIONS) tools/run-ctest.sh $(SANITIZE_BUILD) $(JOBS)

# libFuzzer targets (tests/fuzz/), built with Clang in their own folder. `make test` gives each
# a few seconds on its committed corpus; `make fuzz` gives each FUZZ_SECONDS.
FUZZ_BUILD ?= build-fuzz
FUZZ_CXX ?= clang++-14
FUZZ_SECONDS ?= 60

test-fuzz: deps-test
	@FUZZ_CXX=$(FUZZ_CXX) tools/run-fuzzers.sh $(FUZZ_BUILD) 3 $(JOBS)

fuzz: deps-test
	@FUZZ_CXX=$(FUZZ_CXX) tools/run-fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(JOBS)

# The web page (hosts/web): Debian's emscripten builds the same platform and program into a
# static site in $(WEB_BUILD)/site; `make serve` shows it on this machine only, at
# http://127.0.0.1:$(PORT)/ (add ?seed=N to repeat a run); `make serve HOST=0.0.0.0` shows it
# to every machine that can reach this one, a classroom from a laptop, and says so.
.PHONY: web serve
WEB_BUILD ?= build-web
PORT ?= 8000
HOST ?= 127.0.0.1

WEB_CMAKE_FLAGS ?=

web:
	@tools/install-deps.sh web
	@JOBS=$(JOBS) WEB_CMAKE_FLAGS="$(WEB_CMAKE_FLAGS)" tools/build-web.sh $(WEB_BUILD)

serve: web
	python3 tools/serve.py $(WEB_BUILD)/site $(PORT) $(HOST)

# Benchmarks (bench/): Release with -O2 in their own folder, every benchmark repeated five times
# in random interleaving, medians on the screen and the whole run in $(BENCH_BUILD)/bench.json.
.PHONY: bench
BENCH_BUILD ?= build-bench
BENCH_REPETITIONS ?= 5

# The program itself is built there too, for the measurements docs/performance.md runs on it.
bench:
	@tools/install-deps.sh bench
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
		-DZEPHA_BENCH=ON -DZEPHA_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target zepha_bench zepha
	$(BENCH_BUILD)/bench/zepha_bench --benchmark_repetitions=$(BENCH_REPETITIONS) \
		--benchmark_enable_random_interleaving=true --benchmark_display_aggregates_only=true \
		--benchmark_out=$(BENCH_BUILD)/bench.json --benchmark_out_format=json
	python3 tools/bench_summary.py $(BENCH_BUILD)/bench.json

# `make install` puts the program, its menu entry, icons, AppStream metadata and manual page
# under PREFIX (default /usr/local), staged under DESTDIR when given; build/install_manifest.txt
# then lists every file it wrote, and `make uninstall` removes them, with the folders the
# install made (tools/install.sh, tools/uninstall.sh). The folders reach the scripts through the
# environment, whole, blanks and all. `make deb` builds a Release binary in $(DEB_BUILD) and
# packs it with CPack into $(DEB_BUILD)/zepha_VERSION_ARCH.deb, its dependencies found by
# dpkg-shlibdeps.
PREFIX ?= /usr/local
DESTDIR ?=
DEB_BUILD ?= build-deb

.PHONY: uninstall
install uninstall: export BUILD := $(BUILD)
install uninstall: export PREFIX := $(PREFIX)
install uninstall: export DESTDIR := $(DESTDIR)

install: deps configure
	cmake --build "$$BUILD" -j $(JOBS)
	@tools/install.sh

uninstall:
	@tools/uninstall.sh

deb:
	@tools/install-deps.sh deb
	cmake -S . -B $(DEB_BUILD) -DCMAKE_BUILD_TYPE=Release -DZEPHA_TESTS=OFF \
		-DCMAKE_INSTALL_PREFIX=/usr $(CMAKE_FLAGS)
	cmake --build $(DEB_BUILD) -j $(JOBS)
	cd $(DEB_BUILD) && cpack -G DEB
