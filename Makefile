BUILD ?= build
MAKEFLAGS += --no-print-directory
JOBS ?= $(shell nproc)

.PHONY: all deps configure test demo package windows clean

all: configure
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@tools/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) >/dev/null

test: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

demo: configure
	@cmake --build $(BUILD) -j $(JOBS) --target vellamore
	@tools/demo.sh $(BUILD)/vellamore

# build/windows/vellamore.exe alone (make all builds it too).
windows: configure
	cmake --build $(BUILD) -j $(JOBS) --target vellamore_windows

package: all
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD)
