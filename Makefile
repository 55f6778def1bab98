# The two commands of the README, and the steps they share.
BUILD ?= build
# The demo's own build folder: the tool and the virtual controller only,
# without the tests, the benchmarks and the fuzz targets (and the packages
# only they need), and never a reconfiguration of the test build.
DEMO_BUILD ?= build-demo
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps demo-deps configure build fuzz-build demo-build test check demo bench package clean fuzz soak docs windows

all: build

deps:
	@scripts/install-deps.sh

demo-deps:
	@scripts/install-deps.sh demo

# Configured once; after that the build itself runs CMake again when a
# CMakeLists.txt changes, and a new BUILD_TYPE configures anew.
configure: deps
	@if [ ! -f $(BUILD)/build.ninja ] || \
	    ! grep -qx 'CMAKE_BUILD_TYPE:STRING=$(BUILD_TYPE)' $(BUILD)/CMakeCache.txt; then \
	  cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) >/dev/null; \
	fi

# Everything but the fuzz targets.
build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The fuzz targets: two trees of their own built with clang (fuzz/), left
# out of the default build and built by name.
fuzz-build: configure
	@cmake --build $(BUILD) -j $(JOBS) --target fuzz-targets

test: build fuzz-build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --timeout 300

# The developer's loop: the unit and screen tests, in seconds. Builds only
# their programs and what those link (the target check-tests).
check: configure
	@cmake --build $(BUILD) -j $(JOBS) --target check-tests
	@ctest --test-dir $(BUILD) -L '^(unit|screen)$$' -j $(JOBS) --timeout 120

demo-build: demo-deps
	@cmake -S . -B $(DEMO_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
	  -DK9T_BUILD_TESTS=OFF -DK9T_BUILD_BENCH=OFF -DK9T_FUZZ=OFF >/dev/null
	@cmake --build $(DEMO_BUILD) -j $(JOBS)

demo: demo-build
	@scripts/demo.sh $(DEMO_BUILD)

bench: build
	@scripts/bench.sh $(BUILD)

# The Debian package, in $(BUILD)/: k9t-tool_<version>_<arch>.deb
package: build
	@cmake --build $(BUILD) --target package

# The Windows cross build, in $(WINDOWS_BUILD)/: Qt for Windows built once
# from its sources (cached there), the program and its tests with mingw-w64,
# the tests under wine, k9t-tool-<version>-win64.zip and the installer
# k9t-tool-<version>-setup.exe (scripts/windows-build.sh).
WINDOWS_BUILD ?= build-windows
windows:
	@scripts/install-deps.sh windows
	@scripts/windows-build.sh $(WINDOWS_BUILD) $(JOBS)

# The manual's pictures and register tables, refreshed in docs/ (which is
# committed): the real-window tests capture every screen at 100 % in both
# languages, and the captures the pages show are copied in. `make test` only
# checks them; it writes nothing into the source tree.
MANUAL_PICTURES = form1 form2 form3 form4 form5 form6 form7 scan backup restore compare monitor
docs: build
	@ctest --test-dir $(BUILD) --output-on-failure -R 'ScaledWindow.EveryScreen(InEnglish)?KeepsItsLayoutAt1$$'
	@for p in $(MANUAL_PICTURES); do \
	  cp $(BUILD)/artifacts/scale100/$$p.png docs/zh/images/ && \
	  cp $(BUILD)/artifacts/scale100-en/$$p.png docs/en/images/ || exit 1; \
	done
	@$(BUILD)/tests/e2e/manual_pages_tests --write-tables
	@ctest --test-dir $(BUILD) --output-on-failure -R '^ManualPages\.'

# The long fuzz run: every target FUZZ_RUNS inputs or FUZZ_SECONDS seconds,
# whichever comes first, the screen targets (one a screen) sharing
# FUZZ_SECONDS between them (fuzz/run_all.sh; findings under
# $(BUILD)/fuzz-runs).
FUZZ_RUNS ?= 10000000
FUZZ_SECONDS ?= 3600
FUZZ_WHICH ?= all
# With them, the property test of the command ledger runs LEDGER_SEQUENCES
# random sequences (FUZZ_WHICH=ledger runs only that).
LEDGER_SEQUENCES ?= 1000000
fuzz: build fuzz-build
	@if [ "$(FUZZ_WHICH)" = all ] || [ "$(FUZZ_WHICH)" = ledger ]; then \
	  K9T_LEDGER_SEQUENCES=$(LEDGER_SEQUENCES) $(BUILD)/tests/unit/ledger_tests || exit 1; fi
	@[ "$(FUZZ_WHICH)" = ledger ] || test -d $(BUILD)/fuzz-targets/fuzz || { echo "fuzz: clang++ with libFuzzer not found (Debian: clang libclang-rt-14-dev)"; exit 1; }
	@[ "$(FUZZ_WHICH)" = ledger ] || QT_QPA_PLATFORM=offscreen fuzz/run_all.sh $(BUILD)/fuzz-targets/fuzz $(BUILD)/fuzz-runs $(FUZZ_SECONDS) $(FUZZ_RUNS) $(FUZZ_WHICH)

# The auto-run monitor soak with 1 % line faults, SOAK_SECONDS long.
SOAK_SECONDS ?= 3600
soak: build
	@K9T_SOAK_SECONDS=$(SOAK_SECONDS) QT_QPA_PLATFORM=offscreen $(BUILD)/tests/e2e/autorun/autorun_soak_tests

clean:
	@rm -rf $(BUILD) $(DEMO_BUILD)
