# make test: install what is missing, build, run every test.
# make run:  build, start the simulated gateway and open Tickwell beside it.
# make soak: build, then many exchanges with faults mixed in (SOAK_ARGS="--tcp N --pty N").
BUILD ?= build
SANITIZER ?=
BUILD_TYPE ?= RelWithDebInfo
# CI turns warnings into errors; a user's compiler may warn of something new.
WERROR ?= OFF
JOBS ?= $(shell nproc)

# ThreadSanitizer cannot map its shadow memory with address space randomisation on some kernels.
ifeq ($(SANITIZER),thread)
RUN_TESTS = setarch $(shell uname -m) -R
endif

.PHONY: all deps configure build test run bench soak clean

all: build

deps:
	@tools/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DTICKWELL_SANITIZER=$(SANITIZER) \
	  -DTICKWELL_WERROR=$(WERROR)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && $(RUN_TESTS) ctest --output-on-failure -j $(JOBS)

run: build
	tools/run.sh $(BUILD)

bench: build
	$(BUILD)/bench/tickwell-bench

soak: build
	$(RUN_TESTS) $(BUILD)/bench/tickwell-soak $(SOAK_ARGS)

clean:
	rm -rf build build-*
