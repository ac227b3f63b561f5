# Tilvan: `make run` plays the game, `make test` runs every test under the sanitizers.
# Both install what they need from Debian first (quick when it is all there).

JOBS       ?= $(shell nproc)
BUILD_DIR  ?= build
TEST_DIR   ?= build-test
REL_DIR    ?= build-rel
FUZZ_DIR   ?= build-fuzz
PKG_DIR    ?= build-package
PREFIX     ?= /usr/local
FUZZ_SECONDS ?= 30
CMAKE_GEN  := -G Ninja
export CCACHE_DIR ?= $(HOME)/.cache/ccache
export CCACHE_MAXSIZE ?= 5G
# Paths relative to the checkout, so clones and worktrees in other folders share the cache.
export CCACHE_BASEDIR ?= $(CURDIR)
export CCACHE_NOHASHDIR ?= 1

.PHONY: deps run build test test-build test-release fuzz fuzz-build fuzz-save bench soak clean

deps:
	@bash tools/install-deps.sh

build: deps
	cmake -S . -B $(BUILD_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTILVAN_TESTS=OFF
	cmake --build $(BUILD_DIR) -j $(JOBS) --target tilvan

run: build
	$(BUILD_DIR)/game/tilvan $(ARGS)

# Installs the game built by `make build` under PREFIX (bin/, share/; docs/packaging.md lists
# every file), with sudo when PREFIX is not yours. `make uninstall PREFIX=...` removes what the
# install there put in place, from the record it keeps in PREFIX/share/doc/tilvan, so it works
# after `make clean` too.
# Whether sudo is needed is read from the prefix or, when it does not exist yet (a new account's
# ~/.local), from the nearest folder above it: the install makes the prefix there. Make expands
# the whole recipe before running any of it, so a folder the recipe makes would come too late.
# A ~ that the shell left alone (PREFIX=~/.local under sh) is the home folder, as the player means.
PREFIX_DIR = $(abspath $(patsubst ~%,$(HOME)%,$(PREFIX)))
SUDO_FOR_PREFIX = $(if $(shell p='$(PREFIX_DIR)'; while [ ! -e "$$p" ]; do p=$$(dirname "$$p"); done; \
                    test -w "$$p" && echo yes),,sudo)
.PHONY: install uninstall package
install: build
	cmake --build $(BUILD_DIR) -j $(JOBS) --target installed_docs desktop_icons
	$(SUDO_FOR_PREFIX) sh tools/install-game.sh $(BUILD_DIR) $(PREFIX_DIR) --strip

uninstall:
	$(SUDO_FOR_PREFIX) sh tools/uninstall-game.sh $(PREFIX_DIR) $(abspath $(BUILD_DIR))

# The Debian package of the optimised build, with Debian's hardening flags: tilvan_<version>_amd64.deb
# here (docs/packaging.md).
PKG_FLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_CFLAGS_MAINT_STRIP=-g DEB_CXXFLAGS_MAINT_STRIP=-g
package: deps
	cmake -S . -B $(PKG_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DTILVAN_TESTS=OFF \
	  -DTILVAN_PROGRAM_INSTALL_DIR=games \
	  -DCMAKE_C_FLAGS="$$($(PKG_FLAGS) dpkg-buildflags --get CPPFLAGS) $$($(PKG_FLAGS) dpkg-buildflags --get CFLAGS)" \
	  -DCMAKE_CXX_FLAGS="$$($(PKG_FLAGS) dpkg-buildflags --get CPPFLAGS) $$($(PKG_FLAGS) dpkg-buildflags --get CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$($(PKG_FLAGS) dpkg-buildflags --get LDFLAGS)"
	cmake --build $(PKG_DIR) -j $(JOBS) --target package
	cp $(PKG_DIR)/tilvan_*.deb .

# Line tables (-g1) are all the sanitizers' stack traces need (functions, files, lines, inlined
# frames); full debug information tripled the objects and cost a third of the compile time.
# clang compiles the sanitised build in about two thirds of GCC's time (docs/build.md); the
# optimised build players run stays with GCC. When a folder's compiler changes, CMake starts its
# cache again without the other settings given here (the sanitizers among them), so a test folder
# made with another compiler loses its cache first.
TEST_CONFIGURE = if [ -f $(TEST_DIR)/CMakeCache.txt ] && \
    ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++$$' $(TEST_DIR)/CMakeCache.txt; then \
    echo "$(TEST_DIR) was made with another compiler: configuring it afresh for clang"; \
    rm -rf $(TEST_DIR)/CMakeCache.txt $(TEST_DIR)/CMakeFiles; fi; \
  cmake -S . -B $(TEST_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DTILVAN_SANITIZE=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTILVAN_UNITY_LIBRARIES=ON -DTILVAN_UNITY_BATCH_SIZE=16 \
  -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" -DCMAKE_C_FLAGS_DEBUG="-g1 -O1"

test-build: deps
	$(TEST_CONFIGURE)
	cmake --build $(TEST_DIR) -j $(JOBS)

# Every test, under AddressSanitizer (leaks included) and UndefinedBehaviorSanitizer.
test: test-build
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tools/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	ctest --test-dir $(TEST_DIR) --output-on-failure -j $(JOBS)

# Every test again in the optimised build players run, without sanitizers: a fault that only
# optimisation shows (a claim on a freed object whose memory the allocator hands on, an
# uninitialised member, an order of evaluation) fails here where the sanitizer build passes.
test-release: deps
	cmake -S . -B $(REL_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DTILVAN_TESTS=ON
	cmake --build $(REL_DIR) -j $(JOBS)
	ctest --test-dir $(REL_DIR) --output-on-failure -j $(JOBS)

# Builds the fuzz targets (fuzz/<name>.cpp) with clang, libFuzzer and AddressSanitizer and
# runs each for FUZZ_SECONDS. The working corpus lives in $(FUZZ_DIR)/corpus/<name>, seeded
# from the saved inputs in fuzz/inputs/<name>/; a crash, leak or timeout is written straight
# into fuzz/inputs/<name>/, so once fixed it is replayed by `make test` for good.
# `make fuzz-save` merges into fuzz/inputs/ only the corpus inputs that add coverage.
FUZZ_ENV = ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tools/lsan.supp \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

fuzz-build: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DTILVAN_FUZZ=ON \
	  -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DCMAKE_C_FLAGS_DEBUG="-g -O1"
	cmake --build $(FUZZ_DIR) -j $(JOBS)

fuzz: fuzz-build
	@for f in $(FUZZ_DIR)/fuzz/fuzz_*; do \
	  [ -x "$$f" ] || continue; \
	  name=$$(basename $$f); name=$${name#fuzz_}; \
	  corpus=$(FUZZ_DIR)/corpus/$$name; inputs=fuzz/inputs/$$name; mkdir -p $$corpus $$inputs; \
	  echo "== $$name ($(FUZZ_SECONDS) s)"; \
	  $(FUZZ_ENV) $$f -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=2048 \
	    -print_final_stats=1 -close_fd_mask=1 -artifact_prefix=$$inputs/ $$corpus $$inputs || exit 1; \
	done

fuzz-save: fuzz-build
	@for f in $(FUZZ_DIR)/fuzz/fuzz_*; do \
	  [ -x "$$f" ] || continue; \
	  name=$$(basename $$f); name=$${name#fuzz_}; mkdir -p fuzz/inputs/$$name; \
	  $(FUZZ_ENV) $$f -merge=1 fuzz/inputs/$$name $(FUZZ_DIR)/corpus/$$name || exit 1; \
	done

# Builds the benchmark programs, then runs the window benchmark: the game on Xvfb at rest on the
# menu and on a board and making moves, a drawn frame's cost at three sizes on the menu and at the
# largest on a board (about 6 minutes; BENCH_ARGS="--rounds 3" repeats it, docs/performance.md). Run the others from $(BUILD_DIR)/tools/bench/.
bench: deps
	cmake -S . -B $(BUILD_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DTILVAN_TESTS=OFF
	cmake --build $(BUILD_DIR) -j $(JOBS) --target benchmarks
	$(BUILD_DIR)/tools/bench/bench_window $(BENCH_ARGS)

# Random play through the whole game in the sanitizer build, one seed after another on JOBS runs
# side by side until SECONDS have passed (tools/soak, docs/soak.md); FIRST_SEED repeats a soak.
# Reports the frames played, the scenes and pop-ups visited, the random inputs by kind and by where
# they landed, and every failed seed with its replay; a run that stops drawing for two minutes has
# hung and fails. It ends close to SECONDS: a run started late plays only the frames that fit by
# then. A returning player's run walks a tour of the game of some 7,000 frames first, with spells
# of random input at its stops, then plays at random in the tutorial: FRAMES leaves room for both.
SECONDS    ?= 600
FRAMES     ?= 8000
FIRST_SEED ?= $(shell date +%s)
soak: deps
	$(TEST_CONFIGURE)
	cmake --build $(TEST_DIR) -j $(JOBS) --target tilvan tilvan_soak_check
	python3 tools/soak/soak.py --game $(TEST_DIR)/game/tilvan --check $(TEST_DIR)/tools/soak/tilvan_soak_check \
	  --seconds $(SECONDS) --frames $(FRAMES) --jobs $(JOBS) --first-seed $(FIRST_SEED) --require

clean:
	rm -rf $(BUILD_DIR) $(TEST_DIR) $(REL_DIR) $(FUZZ_DIR) $(PKG_DIR)
