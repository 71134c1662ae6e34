# make test: install what is missing, build, run every test.
# make run:  build, start the simulated gateway and open Tickwell beside it.
# make demo: build, then a short tickwell-cli session against the simulated gateway.
# make soak: build, then many exchanges with faults mixed in (SOAK_ARGS="--tcp N --pty N").
# make fuzz: build the fuzz targets with clang and libFuzzer, run each for FUZZ_SECONDS.
# make run-windows: build both, start the simulated gateway and open Tickwell.exe under Wine.
# make package: build, then the Debian package tickwell_VERSION_amd64.deb (in BUILD).
# make package-windows: cross-build, then Tickwell-VERSION-windows-x64.zip and
#   Tickwell-VERSION-x64.msi (in WIN_BUILD).
# make windows: cross-build the core and its tests for Windows with mingw-w64 (into WIN_BUILD).
# make stress-close: build, then close the real window STRESS_CLOSES times beside STRESS_LOAD
#   busy processes, disconnected and connected in turn.
BUILD ?= build
SANITIZER ?=
BUILD_TYPE ?= RelWithDebInfo
# CI turns warnings into errors; a user's compiler may warn of something new.
WERROR ?= OFF
JOBS ?= $(shell nproc)
# One line per step: the nested makes of the build need not announce their directories.
MAKEFLAGS += --no-print-directory
# A failing test run must fail through the filter below.
SHELL := /bin/bash
.SHELLFLAGS := -o pipefail -c
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
WIN_BUILD ?= build-windows
# make test runs the Windows suite under Wine too; CI's further passes set WINDOWS=OFF, as they
# would only run the same Windows build again.
WINDOWS ?= ON
STRESS_CLOSES ?= 200
STRESS_LOAD ?= $(JOBS)

# ThreadSanitizer cannot map its shadow memory with address space randomisation on some kernels.
ifeq ($(SANITIZER),thread)
RUN_TESTS = setarch $(shell uname -m) -R
endif

.PHONY: all deps configure build test test-windows windows run run-windows demo bench soak fuzz
.PHONY: package package-windows
.PHONY: stress-close
.PHONY: clean

all: build

deps:
	@tools/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DTICKWELL_SANITIZER=$(SANITIZER) \
	  -DTICKWELL_WERROR=$(WERROR)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# A line per test and the summary at the end; ctest's "Start" lines only repeat the names.
test: build $(if $(filter ON,$(WINDOWS)),test-windows)
	cd $(BUILD) && $(RUN_TESTS) ctest --output-on-failure -j $(JOBS) | grep -v '^ *Start  *[0-9]*: '

windows: deps
	cmake -S . -B $(WIN_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	  -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DTICKWELL_WERROR=$(WERROR) \
	  -DTICKWELL_LINUX_SIM=$(abspath $(BUILD))/sim/tickwell-sim
	cmake --build $(WIN_BUILD) -j $(JOBS)

# The Windows tests under Wine, in a prefix of their own that each run makes afresh. The COM
# port tests need the Linux build's simulator, which offers its pty as a port of the prefix.
# Then the figures of the benchmark's run among them.
test-windows: windows build
	tools/wine-prefix.sh $(abspath $(WIN_BUILD))/wine-prefix
	cd $(WIN_BUILD) && ctest --output-on-failure -j $(JOBS) | grep -v '^ *Start  *[0-9]*: '
	@echo "tickwell-bench.exe under Wine:" && cat $(WIN_BUILD)/bench/figures.txt

package: build
	cmake --build $(BUILD) --target package

package-windows: windows
	cmake --build $(WIN_BUILD) --target package

run: build
	tools/run.sh $(BUILD)

run-windows: windows build
	tools/run-windows.sh $(BUILD) $(WIN_BUILD)

demo: build
	tools/demo.sh $(BUILD)

bench: build
	$(BUILD)/bench/tickwell-bench

soak: build
	$(RUN_TESTS) $(BUILD)/bench/tickwell-soak $(SOAK_ARGS)

# The toolkit's suppressions, as the GUI tests have them.
stress-close: build
	TSAN_OPTIONS=suppressions=$(CURDIR)/tests/gui/tsan.supp \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/gui/lsan.supp \
	  $(RUN_TESTS) /usr/bin/python3 tests/gui/close_stress.py --tickwell $(BUILD)/app/tickwell \
	  --sim $(BUILD)/sim/tickwell-sim --closes $(STRESS_CLOSES) --load $(STRESS_LOAD)

fuzz:
	@tools/install-deps.sh fuzz
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DTICKWELL_FUZZ=ON \
	  -DTICKWELL_WERROR=$(WERROR)
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	tools/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(JOBS)

clean:
	rm -rf build build-*
