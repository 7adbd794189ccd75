# Thin wrapper over CMake: `make run` and `make test` work on a fresh Debian 12 machine.
JOBS ?= $(shell nproc)
RELEASE_DIR := build/release
TEST_DIR := build/test
BENCH_DIR := build/bench
FUZZ_DIR := build/fuzz
SHOTS_DIR := build/screenshots
DEB_DIR := build/deb
FUZZ_SECONDS ?= 60

.PHONY: deps run release test format crashtest bench fuzz screenshots deb clean

deps:
	@scripts/install-deps.sh

release: deps
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release -DVESK_BUILD_TESTS=OFF
	cmake --build $(RELEASE_DIR) -j $(JOBS)

run: release
	$(RELEASE_DIR)/app/vesk-font-editor

test: deps
	cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DVESK_SANITIZE=ON -DVESK_WERROR=ON
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# Lays out every tracked C++ file as .clang-format says; make test fails on one that is not.
format:
	@scripts/install-deps.sh clang-format
	scripts/check-format.sh --fix

# Kills the editor with SIGKILL at CRASH_KILLS random moments while it draws, saves and writes
# recovery copies, and a save as many times; each kill is checked for torn, lost and stray files.
CRASH_KILLS ?= 1000
crashtest: deps
	cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DVESK_SANITIZE=ON -DVESK_WERROR=ON
	cmake --build $(TEST_DIR) --target tst_recoverykill tst_fontsave -j $(JOBS)
	cd $(TEST_DIR) && QT_QPA_PLATFORM=offscreen VESK_RECOVERY_KILLS=$(CRASH_KILLS) \
		QTEST_FUNCTION_TIMEOUT=86400000 tests/editor/tst_recoverykill
	cd $(TEST_DIR) && VESK_KILL_ROUNDS=$(CRASH_KILLS) tests/font/tst_fontsave killedSaveLeavesOneWholeFont

bench: deps
	cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release -DVESK_BUILD_TESTS=OFF -DVESK_BUILD_BENCH=ON
	cmake --build $(BENCH_DIR) -j $(JOBS)
	$(BENCH_DIR)/bench/vesk-bench
	bench/startup/run_startup.sh $(BENCH_DIR)
	bench/cli/run_cli_bench.sh $(BENCH_DIR)

# Pictures of the real windows for the README, taken under an Xvfb of their own.
screenshots: deps
	cmake -S tools/screenshots -B $(SHOTS_DIR) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(SHOTS_DIR) --target vesk-screenshots -j $(JOBS)
	tools/with_xvfb.sh -- $(SHOTS_DIR)/vesk-screenshots docs/screenshots

# The Debian package, built with Debian's own tools and checked by lintian; the .deb lands in
# $(DEB_DIR).
deb: deps
	@scripts/install-deps.sh build-essential debhelper devscripts dpkg-dev fakeroot lintian
	scripts/build-deb.sh $(DEB_DIR)

# Fuzzes each font reader and the recovery copy reader with libFuzzer for FUZZ_SECONDS, starting
# from the committed seeds in fuzz/corpus (.vkf) and fuzz/corpus-<format>; new inputs and crash
# reproducers go under $(FUZZ_DIR).
FUZZ_FLAGS := -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -Ifont -Ifont/formats \
	-I/usr/include/freetype2
FONT_SOURCES := $(wildcard font/*.cpp font/formats/*.cpp font/formats/*/*.cpp)
FONT_LIBS := -lz -licuuc -lpng16 -lfreetype
# any: reads any format and writes every format (fuzz/anyreader_fuzz.cpp); fnt: .fnt and .fon.
REWRITE_FUZZERS := bdf pcf raw png c psf hex cpi fnt outline any
fuzz:
	@scripts/install-deps.sh clang
	mkdir -p $(FUZZ_DIR)/corpus
	clang++ $(FUZZ_FLAGS) fuzz/fontreader_fuzz.cpp $(FONT_SOURCES) $(FONT_LIBS) \
		-o $(FUZZ_DIR)/fontreader_fuzz
	$(FUZZ_DIR)/fontreader_fuzz -max_total_time=$(FUZZ_SECONDS) -artifact_prefix=$(FUZZ_DIR)/ \
		$(FUZZ_DIR)/corpus fuzz/corpus
	set -e; for f in $(REWRITE_FUZZERS); do \
		mkdir -p $(FUZZ_DIR)/corpus-$$f; \
		clang++ $(FUZZ_FLAGS) fuzz/$${f}reader_fuzz.cpp $(FONT_SOURCES) $(FONT_LIBS) \
			-o $(FUZZ_DIR)/$${f}reader_fuzz; \
		$(FUZZ_DIR)/$${f}reader_fuzz -max_total_time=$(FUZZ_SECONDS) \
			-artifact_prefix=$(FUZZ_DIR)/$$f- $(FUZZ_DIR)/corpus-$$f fuzz/corpus-$$f; \
	done
	mkdir -p $(FUZZ_DIR)/corpus-recovery
	clang++ $(FUZZ_FLAGS) fuzz/recoveryreader_fuzz.cpp $(FONT_SOURCES) $(FONT_LIBS) \
		-o $(FUZZ_DIR)/recoveryreader_fuzz
	$(FUZZ_DIR)/recoveryreader_fuzz -max_total_time=$(FUZZ_SECONDS) \
		-artifact_prefix=$(FUZZ_DIR)/recovery- $(FUZZ_DIR)/corpus-recovery fuzz/corpus-recovery

clean:
	rm -rf build
