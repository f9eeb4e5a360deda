# The two entry points of the README: `make run` and `make test`.
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSEQDECK_WERROR=ON
# Let ccache reuse objects across checkouts in other folders.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

# `make install` puts SEQDECK into the current user's ~/.local (PREFIX):
# the program directory, the `seqdeck` command, the menu entry for MIDI
# files and the icon.
PREFIX ?= $(HOME)/.local

.PHONY: run test deps build build-asan fuzz bench assets-sheet install uninstall clean

deps:
	@bash tools/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

build-asan: deps
	@cmake -S . -B $(ASAN_BUILD) $(CMAKE_FLAGS) -DSEQDECK_SANITIZE=ON -DSEQDECK_BENCHMARKS=OFF >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)

run: build
	cd $(BUILD)/seqdeck && ./seqdeck $(ARGS)

test: build build-asan
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	# The whole-corpus renders run in the first tree only: under the sanitizers
	# they take minutes and test the same code as the driver's unit tests. So
	# does the real-window test, whose X server start is unreliable under the
	# sanitizers right after the first tree's run.
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS) -LE "no-sanitizer|fm_e2e|xvfb"

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)
	@if command -v update-desktop-database >/dev/null; then update-desktop-database -q $(PREFIX)/share/applications; fi
	@if command -v gtk-update-icon-cache >/dev/null; then gtk-update-icon-cache -q -t $(PREFIX)/share/icons/hicolor; fi

uninstall:
	@test -f $(BUILD)/install_manifest.txt || { echo "nothing installed from $(BUILD)"; exit 1; }
	xargs rm -f < $(BUILD)/install_manifest.txt
	rm -f $(PREFIX)/share/applications/seqdeck.desktop $(PREFIX)/bin/seqdeck

fuzz: deps
	bash fuzz/run.sh 60

# A contact sheet of every bitmap and font, for looking at the art.
assets-sheet: build
	cmake --build $(BUILD) --target assets-sheet

bench: build
	@bash tools/install-deps.sh --bench
	cmake --build $(BUILD) --target benchmarks -j $(JOBS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
