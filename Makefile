# Plim/OS Discoverer: the entry points for users, developers and CI.
#   make run    install what is missing, build, start the program
#   make test   install what is missing, build, run every test in the lab
JOBS ?= $(shell nproc)
BUILD ?= build
CMAKE_FLAGS ?=

.PHONY: all deps build run test bench fuzz soak package demo clean

all: build

deps:
	@scripts/install-deps build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

run: deps build
	$(BUILD)/app/plim-discoverer

test:
	@scripts/install-deps test
	scripts/run-tests

fuzz:
	@scripts/install-deps fuzz
	scripts/fuzz

soak:
	@scripts/install-deps soak
	scripts/soak

clean:
	rm -rf build build-asan build-tsan
