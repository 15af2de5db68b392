BUILD ?= build
MAKEFLAGS += --no-print-directory
JOBS ?= $(shell nproc)

.PHONY: all deps configure test bench demo package windows dist clean

all: configure
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@tools/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) >/dev/null

test: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Every benchmark under bench/, measured on a Release build of its own,
# each printing its figures and ratios.
bench: deps
	@tools/run-benchmarks.sh $(BUILD)-release

demo: configure
	@cmake --build $(BUILD) -j $(JOBS) --target vellamore
	@tools/demo.sh $(BUILD)/vellamore

# The Windows programs and the door ZIPs alone (make all builds them too).
windows: configure
	cmake --build $(BUILD) -j $(JOBS) --target vellamore_windows vellamore_windows32 door_zips

package: all
	cd $(BUILD) && cpack -G DEB

# Every artifact of a release in $(BUILD)/dist: the .deb packages for amd64,
# arm64 and armhf, the door ZIPs for DOS and 64- and 32-bit Windows, the
# source archive and SHA256SUMS.
dist: all
	cmake --build $(BUILD) --target dist

clean:
	rm -rf $(BUILD)
