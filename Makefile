# The two commands of the README: `make run` sets up and runs the main job, `make test` runs the
# whole test suite. Each installs what is missing first. `make install PREFIX=...` and `make deb`
# put the library and vxfr on a machine.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
PREFIX ?= /usr/local

.PHONY: run test sanitize tsan fuzz deps configure build install deb clean

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null

# Quiet unless it fails: then the whole log.
build: configure
	@echo "building in $(BUILD) (log: $(BUILD)/build.log)" >&2
	@cmake --build $(BUILD) -j $(JOBS) >$(BUILD)/build.log 2>&1 || { cat $(BUILD)/build.log >&2; exit 1; }

run: build
	@scripts/main-job.sh $(BUILD)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

install: build
	@cmake --install $(BUILD) --prefix $(PREFIX)

deb: build
	@cd $(BUILD) && cpack -G DEB

# The suite once more under AddressSanitizer, UndefinedBehaviorSanitizer and leak detection.
sanitize:
	@$(MAKE) --no-print-directory test BUILD=build-asan CMAKE_FLAGS=-DVXFRPCS_SANITIZE=ON

# The transfers that run on several threads at once, under ThreadSanitizer (build-tsan).
TSAN_TESTS ?= TwoConversations|DefaultHost
tsan: deps
	@cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVXFRPCS_TSAN=ON $(CMAKE_FLAGS) >/dev/null
	@echo "building the threaded tests in build-tsan (log: build-tsan/build.log)" >&2
	@cmake --build build-tsan -j $(JOBS) --target test_e2e_host >build-tsan/build.log 2>&1 \
	  || { cat build-tsan/build.log >&2; exit 1; }
	@cd build-tsan && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
	  ctest --output-on-failure -j $(JOBS) -R '$(TSAN_TESTS)'

# The fuzz targets under libFuzzer (clang, build-fuzz), each run for FUZZ_SECONDS on a copy of its
# seed corpus; scripts/fuzz.sh SECONDS runs them for longer.
FUZZ_SECONDS ?= 10
fuzz: deps
	@cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	       -DCMAKE_CXX_COMPILER=clang++ -DVXFRPCS_FUZZ=ON >/dev/null
	@echo "building the fuzz targets in build-fuzz (log: build-fuzz/build.log)" >&2
	@cmake --build build-fuzz -j $(JOBS) --target fuzzers >build-fuzz/build.log 2>&1 \
	  || { cat build-fuzz/build.log >&2; exit 1; }
	@scripts/fuzz.sh $(FUZZ_SECONDS) build-fuzz

clean:
	rm -rf build build-asan build-tsan build-fuzz
