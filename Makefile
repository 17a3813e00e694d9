# make run  - install what is missing, configure, build and start kelvorin
# make test - the same set-up, then the whole test suite: a normal build and
#             a build under AddressSanitizer + UndefinedBehaviorSanitizer
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
ARGS       ?=
# ccache, where the machine has it, shares compiled objects between build trees.
LAUNCHER   := $(if $(shell command -v ccache),-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

.PHONY: all deps build build-asan run test test-normal test-asan bench clean

all: build

deps:
	@scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVORIN_WERROR=ON $(LAUNCHER) >/dev/null
	cmake --build $(BUILD) -j$(JOBS)

build-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKELVORIN_SANITIZE=ON -DKELVORIN_WERROR=ON $(LAUNCHER) >/dev/null
	cmake --build $(ASAN_BUILD) -j$(JOBS)

run: build
	./$(BUILD)/kelvorin $(ARGS)

test-normal: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

test-asan: build-asan
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j$(JOBS)

test: test-normal test-asan

bench: build
	./$(BUILD)/kelvorin-bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
