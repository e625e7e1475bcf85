# Front door: `make test` sets up a machine that has never seen the project and runs every test.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=
ifneq ($(CI),)
  CMAKE_ARGS += -DTOVRA_WERROR=ON
  # CI's disk may be small and nothing there reads full debug information: line tables keep a
  # backtrace readable at a tenth of the size of every test program.
  CMAKE_ARGS += "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
endif

.PHONY: all deps configure build test test-asan fuzz bench run screenshots clean

all: build

deps:
	bash scripts/install-deps.sh

configure:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: deps build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE x11
	scripts/run-x11.sh ctest --test-dir $(BUILD) --output-on-failure -L x11

# Every unit and offscreen test (engines, controller, surfaces, shell) with AddressSanitizer and
# UndefinedBehaviorSanitizer; the x11 tests are not built here.
test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOVRA_SANITIZE=ON -DTOVRA_BENCH=OFF $(CMAKE_ARGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/cmake/lsan.supp \
	  ctest --output-on-failure -j $(JOBS) -LE x11

# libFuzzer targets (clang, with AddressSanitizer and UndefinedBehaviorSanitizer), each run for
# FUZZ_SECONDS on a scratch copy of its seeds; fails when any of them finds a crash. Not part of test.
fuzz: deps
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
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
