# The two entry points of the README: `make run` and `make test`.
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSEQDECK_WERROR=ON
# Let ccache reuse objects across checkouts in other folders.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

.PHONY: run test deps build build-asan fuzz bench assets-sheet clean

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
