# `make` builds everything; `make run` starts the planner; `make test` runs every test.
# Each target installs what is missing first (tools/install-deps is quick when nothing is).
BUILD ?= build
ASAN_BUILD ?= build/asan
FUZZ_BUILD ?= build/fuzz
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test test-native test-asan test-fuzz fuzz bench clean

all: build

deps:
	@bash tools/install-deps

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/mirabont

$(ASAN_BUILD)/build.ninja: | build
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMIRABONT_SANITIZE=ON \
	  -DMIRABONT_WEB_DIST=$(abspath $(BUILD))/web-dist

test-asan: build $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) -j $(JOBS) --output-on-failure --timeout 600

test-native: build
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure --timeout 900

$(FUZZ_BUILD)/build.ninja: | build
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIRABONT_FUZZ=ON \
	  -DMIRABONT_WEB_DIST=$(abspath $(BUILD))/web-dist

fuzz: build $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

test-fuzz: fuzz
	ctest --test-dir $(FUZZ_BUILD) -j $(JOBS) --output-on-failure

test: test-native test-asan test-fuzz

bench: build
	bash bench/run-all.sh $(BUILD)

clean:
	rm -rf $(BUILD)
