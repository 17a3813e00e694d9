# make run  - install what is missing, configure, build and start kelvorin
# make test - the same set-up, then the whole test suite: a normal build, a
#             build under AddressSanitizer + UndefinedBehaviorSanitizer, and
#             each fuzzer run for a few seconds
# make fuzz - builds the fuzzers with clang and runs each for FUZZ_SECONDS
#             (FUZZ_MERGE=1 merges new coverage into fuzz/corpus/)
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TEST_SECONDS ?= 3
JOBS       ?= $(shell nproc)
ARGS       ?=
# ccache, where the machine has it, shares compiled objects between build trees.
LAUNCHER   := $(if $(shell command -v ccache),-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

.PHONY: all deps build build-asan build-fuzz run test test-normal test-asan test-fuzz fuzz bench package clean

all: build

deps:
	@scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVORIN_WERROR=ON $(LAUNCHER) >/dev/null
	cmake --build $(BUILD) -j$(JOBS)

build-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKELVORIN_SANITIZE=ON -DKELVORIN_WERROR=ON $(LAUNCHER) >/dev/null
	cmake --build $(ASAN_BUILD) -j$(JOBS)

# The fuzzers: clang with libFuzzer, AddressSanitizer and UBSan; only the
# core library and the fuzzers are built in this tree.
build-fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVORIN_FUZZ=ON -DKELVORIN_WERROR=ON $(LAUNCHER) >/dev/null
	cmake --build $(FUZZ_BUILD) -j$(JOBS) --target kelvorin-fuzzers

run: build
	./$(BUILD)/kelvorin $(ARGS)

test-normal: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

test-asan: build-asan
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j$(JOBS)

test-fuzz: build-fuzz
	fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_TEST_SECONDS)

fuzz: build-fuzz
	fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

test: test-normal test-asan test-fuzz

bench: build
	./$(BUILD)/kelvorin-bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

# make package - the Debian package (build/kelvorin_VERSION_ARCH.deb)
package: build
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
