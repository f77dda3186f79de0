# Thin wrapper around CMake. `make run` starts the program with the instrument simulator,
# `make test` builds and runs every test offscreen.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all bootstrap configure build run test package test-sanitize bench fuzz fuzz-build soak clean

all: build

bootstrap:
	@scripts/bootstrap

configure: bootstrap
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Only the program and the simulator: the demo needs no test program.
run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target Orvix orvix-devicesim
	@scripts/run-demo $(BUILD)

test: build
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# A Debian package of the program, its desktop entry, file types, icons and man page, in $(BUILD).
package: build
	@cd $(BUILD) && cpack -G DEB

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer, then the threaded parts
# (device link, simulator) under ThreadSanitizer.
SANITIZE_ENV = QT_QPA_PLATFORM=offscreen \
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizers/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	TSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizers/tsan.supp:halt_on_error=1:second_deadlock_stack=1
# The main-window programs are left out: they paint and post events through Qt, whose thread pool
# and event-queue locks live in uninstrumented libraries, so TSan reports Qt's own hand-overs
# there (with unnamed frames that no suppression can pick out). The link's two threads are
# covered by commands_link, the end-to-end runs by the ASan/UBSan pass.
THREADED_TESTS ?= commands_link|devicesim

test-sanitize: bootstrap
	@cmake -S . -B $(BUILD)-asan -DORVIX_SANITIZE=address,undefined -DCMAKE_BUILD_TYPE=Debug >/dev/null
	@cmake --build $(BUILD)-asan -j $(JOBS)
	@cd $(BUILD)-asan && $(SANITIZE_ENV) ctest --output-on-failure -j $(JOBS)
	@cmake -S . -B $(BUILD)-tsan -DORVIX_SANITIZE=thread -DCMAKE_BUILD_TYPE=Debug >/dev/null
	@cmake --build $(BUILD)-tsan -j $(JOBS)
	@cd $(BUILD)-tsan && $(SANITIZE_ENV) ctest --output-on-failure -j $(JOBS) -R '$(THREADED_TESTS)'

# Consecutive runs through the window against the simulator with random faults (SOAK_RUNS, 200 by
# default; SOAK_SEED): prints runs, failures, memory and descriptors at the start and the end, and
# fails when a run does not end or memory or descriptors grew. Not part of `make test`. Then the
# random runs of `make test`'s tst_runproperties, 2000 of them (ORVIX_RUNS, ORVIX_RUN_SEED).
soak: build
	@QT_QPA_PLATFORM=offscreen $(BUILD)/tests/soak_runs
	@ORVIX_RUNS=$${ORVIX_RUNS:-2000} QT_QPA_PLATFORM=offscreen $(BUILD)/tests/tst_runproperties

# Benchmarks are built in a tree of their own; each program prints its figures.
bench: bootstrap
	@cmake -S . -B $(BUILD)-bench -DORVIX_BUILD_BENCH=ON -DORVIX_BUILD_TESTS=OFF >/dev/null
	@cmake --build $(BUILD)-bench -j $(JOBS)
	@QT_QPA_PLATFORM=offscreen $(BUILD)-bench/bench/bench_orvix $(BENCH_ARGS)

# libFuzzer targets (clang, ASan+UBSan), each run FUZZ_SECONDS in parallel on a corpus kept in
# $(BUILD)-fuzz/corpus and seeded from fuzz/seeds. Fails when any target finds a crash, a hang or
# a leak; the input that did it is left in $(BUILD)-fuzz/ and the log in $(BUILD)-fuzz/fuzz_*.log.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?= answer pointstream measurementfile objectfile link objectwindow csvimport \
	settingsfile archiverows
FUZZ_FLAGS ?= -rss_limit_mb=2048 -timeout=10 -print_final_stats=1

fuzz-build:
	@scripts/bootstrap fuzz
	@cmake -S . -B $(BUILD)-fuzz -DCMAKE_CXX_COMPILER=clang++ -DORVIX_BUILD_FUZZ=ON \
		-DORVIX_BUILD_TESTS=OFF >/dev/null
	@cmake --build $(BUILD)-fuzz -j $(JOBS)

fuzz: fuzz-build
	@cd $(BUILD)-fuzz && failed=0; pids=""; \
	for t in $(FUZZ_TARGETS); do \
		mkdir -p corpus/$$t; \
		dict=""; [ -f $(CURDIR)/fuzz/$$t.dict ] && dict="-dict=$(CURDIR)/fuzz/$$t.dict"; \
		lsan=""; [ -f $(CURDIR)/fuzz/$$t.lsan.supp ] && lsan="suppressions=$(CURDIR)/fuzz/$$t.lsan.supp"; \
		LSAN_OPTIONS=$$lsan fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) $(FUZZ_FLAGS) $$dict \
			-artifact_prefix=$$t- corpus/$$t $(CURDIR)/fuzz/seeds/$$t >fuzz_$$t.log 2>&1 & \
		pids="$$pids $$!"; \
	done; \
	for p in $$pids; do wait $$p || failed=1; done; \
	for t in $(FUZZ_TARGETS); do \
		printf '%-16s %s\n' $$t "$$(grep -E '^#[0-9]+' fuzz_$$t.log | tail -1)"; \
		grep -qE '^==[0-9]+==ERROR|^SUMMARY|finding:' fuzz_$$t.log && { grep -E 'ERROR|SUMMARY|finding:' fuzz_$$t.log | head -3; failed=1; }; \
	done; \
	exit $$failed

clean:
	rm -rf $(BUILD)
