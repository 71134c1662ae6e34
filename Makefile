# make test: install what is missing, build, run every test.
# make run:  build, start the simulated gateway and open Tickwell beside it.
# make soak: build, then many exchanges with faults mixed in (SOAK_ARGS="--tcp N --pty N").
# make fuzz: build the fuzz targets with clang and libFuzzer, run each for FUZZ_SECONDS.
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

# ThreadSanitizer cannot map its shadow memory with address space randomisation on some kernels.
ifeq ($(SANITIZER),thread)
RUN_TESTS = setarch $(shell uname -m) -R
endif

.PHONY: all deps configure build test run bench soak fuzz clean

all: build

deps:
	@tools/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DTICKWELL_SANITIZER=$(SANITIZER) \
	  -DTICKWELL_WERROR=$(WERROR)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# A line per test and the summary at the end; ctest's "Start" lines only repeat the names.
test: build
	cd $(BUILD) && $(RUN_TESTS) ctest --output-on-failure -j $(JOBS) | grep -v '^ *Start  *[0-9]*: '

run: build
	tools/run.sh $(BUILD)

bench: build
	$(BUILD)/bench/tickwell-bench

soak: build
	$(RUN_TESTS) $(BUILD)/bench/tickwell-soak $(SOAK_ARGS)

fuzz:
	@tools/install-deps.sh fuzz
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DTICKWELL_FUZZ=ON \
	  -DTICKWELL_WERROR=$(WERROR)
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	tools/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(JOBS)

clean:
	rm -rf build build-*
