# The two commands of the README: `make run` and `make test`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
BUILD_TYPE ?= Debug
CMAKE_FLAGS ?=

export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1
export CCACHE_SLOPPINESS := pch_defines,time_macros,include_file_mtime,include_file_ctime

# CI builds what the tests run: the benchmarks and the picture-taking tools are a quarter of a
# clean build and run nowhere there (`make build` outside CI still builds them).
ifeq ($(CI),true)
CMAKE_FLAGS += -DKOVNEL_WERROR=ON -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g0" -DKOVNEL_BUILD_BENCH=OFF -DKOVNEL_BUILD_TOOLS=OFF
endif
# Most tests wait on timers, sockets and the event loop rather than the processor, so more of them
# run at once than there are cores.
TEST_JOBS ?= $(shell echo $$(( $$(nproc) * 2 )))

.PHONY: setup configure build test run clean test-asan fuzz release-package

setup:
	bash scripts/setup

configure: setup
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	bash scripts/run-tests $(BUILD_DIR) $(TEST_JOBS)

# Only what the demo runs: the program and the fake office server.
run: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target kovnel kovnel-fake-server
	bash scripts/run-demo $(BUILD_DIR)

# Every test program again with AddressSanitizer and UBSan, in a build folder of its own.
# Run it before each stop (it is not part of `make test`). Library reports that are not ours
# are suppressed by scripts/sanitizers/; anything else fails the test that shows it.
ASAN_DIR ?= build-asan
test-asan: setup
	cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
	  -DKOVNEL_SANITIZE=ON -DKOVNEL_WERROR=ON -DKOVNEL_BUILD_BENCH=OFF
	cmake --build $(ASAN_DIR) -j $(JOBS)
	bash scripts/run-tests $(ASAN_DIR) $(JOBS)

# libFuzzer targets, optimised and with the sanitizers, run FUZZ_SECONDS each.
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
fuzz: setup
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DKOVNEL_FUZZ=ON -DKOVNEL_BUILD_TESTS=OFF -DKOVNEL_BUILD_BENCH=OFF
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_all
	bash scripts/run-fuzz $(FUZZ_DIR) $(FUZZ_SECONDS)

# The release package of this build (build/release/kovnel-<version>-<build>-linux.tar.gz).
# A newer build to update to: make release-package BUILD_DIR=build-release CMAKE_FLAGS=-DKOVNEL_BUILD_NUMBER=2
release-package: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target release-package

clean:
	rm -rf $(BUILD_DIR)
