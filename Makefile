# Front door: `make test` sets up a machine that has never seen the project and runs every test.
BUILD      ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=
# Unity builds compile each target's sources in batches of 8 (see cmake/TovraUnityBuild.cmake):
# about half the CPU time of a whole build. CI uses them; UNITY=ON checks a change the same way,
# UNITY=OFF recompiles only the file that changed.
UNITY ?= $(if $(CI),ON,OFF)
CMAKE_ARGS += -DCMAKE_UNITY_BUILD=$(UNITY)
ifneq ($(CI),)
  CMAKE_ARGS += -DTOVRA_WERROR=ON
  # CI's disk may be small and nothing there reads full debug information: line tables keep a
  # backtrace readable at a tenth of the size of every test program.
  CMAKE_ARGS += "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
endif

.PHONY: all deps configure build build-x11 build-asan test test-x11 test-asan test-tsan fuzz bench run screenshots clean

all: build

deps:
	bash scripts/install-deps.sh

configure:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The x11 tests drive real X servers beside each other on a machine that may be loaded: a test
# that fails is run once more, and fails the run only when it fails again (its first output
# stays in the log).
X11_CTEST = ctest --output-on-failure -j $(JOBS) -L x11 --repeat until-pass:2
# Run in the build folder: the x11 tests, then the list of those that passed only when run
# again (a retry only buys time: each one listed is a fault to find), whatever the outcome.
X11_RUN = { $(X11_CTEST) && status=0 || status=$$?; \
  bash $(CURDIR)/scripts/x11-second-runs.sh Testing/Temporary/LastTest.log; exit $$status; }

# Every test of the plain build: unit and offscreen, then x11 (each on an X server of its own).
test: deps build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE x11
	cd $(BUILD) && $(X11_RUN)

# The x11 tests with only what they need built (CI runs the other tests in the sanitizer build).
build-x11: deps configure
	cmake --build $(BUILD) -j $(JOBS) --target tovra_x11_tests

test-x11: build-x11
	cd $(BUILD) && $(X11_RUN)

# Every unit and offscreen test (engines, controller, surfaces, shell) with AddressSanitizer and
# UndefinedBehaviorSanitizer; the x11 tests are not built here.
build-asan: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOVRA_SANITIZE=ON -DTOVRA_BENCH=OFF $(CMAKE_ARGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)

test-asan: build-asan
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/cmake/lsan.supp \
	  ctest --output-on-failure -j $(JOBS) -LE x11

# The connection pool's and the vault's tests (many readers and writers at once, a sweep beside
# a store, the pool's waits and its check against a second connection) under ThreadSanitizer.
# Not part of test. The controller's concurrency tests are not run here: Qt is not built with
# it, and its thread pool and futures hand work over through locks it cannot see, so every
# hand-over would be reported; they run under AddressSanitizer in test-asan.
TSAN_TESTS = database/tovra_database_tests vault/tovra_vault_tests
test-tsan: deps
	cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOVRA_TSAN=ON -DTOVRA_BENCH=OFF $(CMAKE_ARGS)
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target $(notdir $(TSAN_TESTS))
	set -e; for test in $(TSAN_TESTS); do \
	  (cd $(TSAN_BUILD)/tests/$$(dirname $$test) && TOVRA_SOURCE_DIR=$(CURDIR) TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ./$$(basename $$test)); \
	done

# libFuzzer targets (clang, with AddressSanitizer and UndefinedBehaviorSanitizer), each run for
# FUZZ_SECONDS on a scratch copy of its seeds; fails when any of them finds a crash. Not part of test.
fuzz:
	bash scripts/install-deps.sh --fuzz
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DTOVRA_FUZZ=ON -DTOVRA_ENGINES_ONLY=ON -DTOVRA_BENCH=OFF $(CMAKE_ARGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target tovra_fuzzers
	FUZZ_SECONDS=$(FUZZ_SECONDS) bash fuzz/run.sh $(FUZZ_BUILD)

bench: deps build
	bash bench/run.sh $(BUILD)

# Every surface rendered offscreen into $(BUILD)/screenshots/<surface>-<state>.png; with
# SCALE=2, at twice the pixels (as on a HiDPI screen) into $(BUILD)/screenshots@2x/.
SCALE ?= 1
SHOTS_DIR = $(BUILD)/screenshots$(if $(filter-out 1,$(SCALE)),@$(SCALE)x)
screenshots: deps build
	rm -rf $(SHOTS_DIR)
	QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=$(SCALE) $(BUILD)/tests/support/screenshots/tovra_screenshots $(SHOTS_DIR)

# Builds and starts the program on the current X display.
run: deps build
	$(BUILD)/app/tovra $(ARGS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD)
