# The two commands of the README: `make run` and `make test`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
BUILD_TYPE ?= Debug
CMAKE_FLAGS ?=

export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1
export CCACHE_SLOPPINESS := pch_defines,time_macros,include_file_mtime,include_file_ctime

ifeq ($(CI),true)
CMAKE_FLAGS += -DKOVNEL_WERROR=ON -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g0"
endif

.PHONY: setup configure build test run clean

setup:
	bash scripts/setup

configure: setup
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	bash scripts/run-tests $(BUILD_DIR) $(JOBS)

# Only what the demo runs: the program and the fake office server.
run: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target kovnel kovnel-fake-server
	bash scripts/run-demo $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR)
