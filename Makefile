# Thin wrappers over CMake. `make run` starts the application, `make test` runs every test in
# the sanitizer build (build/debug) and in the optimised build (build/release).
JOBS       ?= $(shell nproc)
DEBUG_DIR  := build/debug
REL_DIR    := build/release
GENERATOR  := -G Ninja

.PHONY: run test bench package deps build-debug build-release check-folders check-uncalled clean

deps:
	bash scripts/install-deps.sh

$(DEBUG_DIR)/build.ninja: Makefile | deps
	cmake -S . -B $(DEBUG_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DVANTOREL_SANITIZE=ON -DVANTOREL_SHARED_LIBS=ON \
		-DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1

$(REL_DIR)/build.ninja: Makefile | deps
	cmake -S . -B $(REL_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DVANTOREL_BUILD_BENCH=ON \
		-DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG"

build-debug: deps $(DEBUG_DIR)/build.ninja
	cmake --build $(DEBUG_DIR) -j $(JOBS)

build-release: deps $(REL_DIR)/build.ninja
	cmake --build $(REL_DIR) -j $(JOBS)

# The whole suite in both builds: the sanitizer build catches memory and undefined-behaviour
# faults, the optimised one those that only show when the compiler optimises (the build users run).
# The benchmarks are configured with the optimised build but built only by `make bench`, which
# runs them. A failed test runs up to twice more before the run fails: a few tests play real
# video on every core at once and can miss a frame on an overloaded machine; a fault that repeats
# still fails, and the log keeps every run.
CTEST := QT_QPA_PLATFORM=offscreen ctest --output-on-failure --repeat until-pass:3 -j $(JOBS)
test: build-debug build-release
	cd $(DEBUG_DIR) && $(CTEST)
	cd $(REL_DIR) && $(CTEST)

# Includes between folders point down the floors (the table at the top of the script), and docs/ARCHITECTURE.md names every folder.
check-folders:
	python3 scripts/check-folders.py

# No new function that nothing outside the tests calls (the list in scripts/uncalled-functions.txt).
check-uncalled:
	python3 scripts/check-uncalled.py

# Without a display (a server, a container) the window opens on a virtual one.
run: build-release
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
		$(REL_DIR)/Vantorel/vantorel; \
	else \
		echo "no display: starting on a virtual display (xvfb-run)"; \
		xvfb-run -a $(REL_DIR)/Vantorel/vantorel; \
	fi

# The Debian package of the optimised build, build/release/vantorel_<version>_amd64.deb, whose
# library dependencies dpkg-shlibdeps reads off the binary: `sudo apt install ./build/release/vantorel_*.deb`.
package: build-release
	cd $(REL_DIR) && cpack -G DEB

bench: build-release
	cmake --build $(REL_DIR) -j $(JOBS) --target benchmarks
	@for b in $(REL_DIR)/bench/bench_*; do if [ -x "$$b" ]; then echo "== $$b"; "$$b" || exit 1; fi; done

clean:
	rm -rf build
