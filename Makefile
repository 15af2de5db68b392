BUILD ?= build
MAKEFLAGS += --no-print-directory
JOBS ?= $(shell nproc)

.PHONY: all deps configure test bench demo package windows clean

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

# build/windows/vellamore.exe and vellamore-windows.zip alone (make all builds them too).
windows: configure
	cmake --build $(BUILD) -j $(JOBS) --target vellamore_windows vellamore_windows_zip

package: all
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD)
