# Plim/OS Discoverer: the entry points for users, developers and CI.
#   make run    install what is missing, build, start the program (as you, also under sudo)
#   make test   install what is missing, build, run every test in the lab
#   make package  the Debian package;  make demo  the program with simulated devices
#   make windows  the Windows programs: a portable zip and an installer in dist/
#   make screenshots  the manual's pictures, made from the programs in the lab
JOBS ?= $(shell nproc)
BUILD ?= build
CMAKE_FLAGS ?=

.PHONY: all deps build run test bench bench-windows fuzz soak package demo screenshots windows translations clean

all: build

deps:
	@scripts/install-deps build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

run:
	@CMAKE_FLAGS="$(CMAKE_FLAGS)" scripts/run --build-dir $(BUILD) --jobs $(JOBS)

test:
	@scripts/install-deps test windows
	scripts/run-tests

fuzz:
	@scripts/install-deps fuzz
	scripts/fuzz

# make bench: build without sanitizers in $(BENCH_BUILD), measure in the lab under
# Xvfb with the receivers run as an ordinary user, first with a stock kernel's
# buffer, then with the large one; write the table, CSV and plots to
# $(BENCH_OUT) (BENCH_OUT=docs/bench refreshes the published figures). Needs
# root (the lab, and setpriv to the ordinary user). About ten minutes.
BENCH_BUILD ?= build-bench
BENCH_OUT ?= $(BENCH_BUILD)/results
BENCH_ARGS ?=
# The "complete list" line: which cores to keep busy and run the receivers on,
# and where the simulated devices run, e.g. --cores "1 2 3" --sim-cores 4.
COMPLETE_LIST_ARGS ?=
# The "many devices in one go" line (bench/run-apply): e.g. --cores "1 2" --repeat 5.
APPLY_ARGS ?=
bench:
	@scripts/install-deps bench
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLIM_SANITIZE= $(CMAKE_FLAGS)
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target plim-bench-devices plim-bench-bare plim-bench-program plim-bench-rows plim-bench-search plim-bench-apply plim-devsim plim-flood plim-discoverer plim-discover
	scripts/lab -- scripts/with-x -- bench/run-bench $(BENCH_BUILD) $(BENCH_OUT) $(BENCH_ARGS)
	scripts/lab -- scripts/with-x -- bench/run-complete-list $(BENCH_BUILD) $(BENCH_OUT) $(COMPLETE_LIST_ARGS)
	scripts/lab --lans 2 -- scripts/with-x --wm -- bench/run-flood-memory $(BENCH_BUILD) $(BENCH_OUT)
	scripts/lab -- scripts/with-x -- bench/run-apply $(BENCH_BUILD) $(BENCH_OUT) $(APPLY_ARGS)
	$(BENCH_BUILD)/bench/plim-bench-rows | tee $(BENCH_OUT)/rows.txt

# make bench-windows: the Windows programs under Wine beside the Linux build:
# how soon the window appears, and the time until 10,000 devices are listed
# (BENCH_WINDOWS_ARGS="--count 50000 --repeat 7 --busy 2"). Needs root.
BENCH_WINDOWS_ARGS ?=
bench-windows: windows
	@scripts/install-deps bench
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLIM_SANITIZE= $(CMAKE_FLAGS)
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target plim-bench-devices plim-bench-table
	cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target plim-bench-table
	scripts/lab -- scripts/with-x --wm -- bench/run-bench-windows $(BENCH_BUILD) $(WINDOWS_BUILD) $(BENCH_WINDOWS_ARGS)

soak:
	@scripts/install-deps soak
	scripts/soak

# make package: the Debian package, built with CPack from $(BUILD), into
# $(BUILD)/package. Install it with `sudo apt install ./$(BUILD)/package/plim-discoverer_*.deb`.
package:
	@scripts/install-deps package
	$(MAKE) build
	cpack --config $(BUILD)/CPackConfig.cmake -B $(BUILD)/package
	@ls $(BUILD)/package/*.deb

# make demo: the program on your display with simulated devices in the lab;
# closing the program removes the lab. DEMO_OPTIONS="--close-after 5" ends
# it by itself.
DEMO_OPTIONS ?=
demo:
	@scripts/install-deps demo
	$(MAKE) build
	scripts/demo --build-dir $(BUILD) $(DEMO_OPTIONS)

# make screenshots: every picture of the manual (docs/manual/LANG/pictures),
# made from the programs of $(BUILD) and, where `make windows` built them,
# of $(WINDOWS_BUILD), in the lab with simulated devices, in English and
# German; the Windows pictures stay as they are without the Windows build.
# Needs root or user namespaces (the lab). SCREENSHOTS_OPTIONS="--systems
# linux --languages de" makes only some. It builds only the programs and
# their translations: the manual's pages need every picture they show, and
# a picture new to the manual is made here first.
SCREENSHOTS_OPTIONS ?=
screenshots:
	@scripts/install-deps screenshots
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target plim-discoverer plim-devsim plim-discover plim_catalogues
	scripts/screenshots --build-dir $(BUILD) --windows-build-dir $(WINDOWS_BUILD) $(SCREENSHOTS_OPTIONS)

# make windows: cross-built with Debian's MinGW-w64 in $(WINDOWS_BUILD)
# against wxWidgets for Windows, which is built once per machine from
# Debian's source package into ~/.cache/plim-discoverer; the zip and the
# installer go into dist/.
WINDOWS_BUILD ?= build-windows
windows:
	@scripts/install-deps windows
	scripts/build-windows --build-dir $(WINDOWS_BUILD) --jobs $(JOBS) --dist dist

# make translations: the message template from the sources (po/POTFILES),
# merged into each language's po/LANG.po; then translate what is new.
translations: build
	cmake --build $(BUILD) --target plim_translations

# make clean: every build folder that make and the scripts make (make test's
# three, the fuzz build, the bench's, the Windows build and dist/, and BUILD,
# BENCH_BUILD or WINDOWS_BUILD if moved).
clean:
	rm -rf $(sort build build-asan build-tsan build-fuzz build-bench build-windows dist $(BUILD) $(BENCH_BUILD) $(WINDOWS_BUILD))
