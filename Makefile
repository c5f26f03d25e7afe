# The two commands: `make demo` and `make test`. Everything else is a step they call.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
CMAKE_GEN := -G Ninja

HOST := build/host
WIN := build/win
WIN32 := build/win32
BENCH64 := build/bench-win64
STUBSIZES := build/stub-sizes
# The installer benchmark's architecture: win32 (the shipped i686 build, Wine under qemu-user:
# slower for both installers alike) or win64 (x86-64 stubs, native Wine).
BENCH_ARCH ?= win32
FUZZB := build/fuzz

.PHONY: all setup host win win32 bench-win64 stub-sizes fuzz-build test demo bench fuzz dist clean

all: host win win32

setup:
	@bash scripts/setup.sh

host: setup
	cmake -S . -B $(HOST) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(HOST) -j $(JOBS)

# Same sources for x86-64: the build whose unit tests run natively under 64-bit Wine.
win: setup host
	cmake -S . -B $(WIN) $(CMAKE_GEN) -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-x86_64.cmake \
	  -DHOST_TOOLS_DIR=$(abspath $(HOST))
	cmake --build $(WIN) -j $(JOBS)

# The shipped 32-bit build: installer.exe and impborl.dll, and the end-to-end suites that run them
# in a 32-bit prefix.
win32: setup host
	cmake -S . -B $(WIN32) $(CMAKE_GEN) -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake \
	  -DCMAKE_BUILD_TYPE=MinSizeRel -DBUILD_TESTING=ON -DHOST_TOOLS_DIR=$(abspath $(HOST))
	cmake --build $(WIN32) -j $(JOBS)

fuzz-build: setup
	cmake -S . -B $(FUZZB) $(CMAKE_GEN) -DFUZZ=ON -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(FUZZB) -j $(JOBS)

test: all fuzz-build
	ctest --test-dir $(HOST) --output-on-failure -j $(JOBS)
	ctest --test-dir $(FUZZB) --output-on-failure -j $(JOBS)
	ctest --test-dir $(WIN) --output-on-failure -j $(JOBS)
	ctest --test-dir $(WIN32) --output-on-failure -j $(JOBS)

demo: all
	bash scripts/demo.sh

# The installer stub and library for x86-64, built as the shipped ones (MinSizeRel, no tests), and
# the stand-in player control the benchmark's machine has.
bench-win64: setup host
	cmake -S . -B $(BENCH64) $(CMAKE_GEN) -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-x86_64.cmake \
	  -DCMAKE_BUILD_TYPE=MinSizeRel -DBUILD_TESTING=OFF -DHOST_TOOLS_DIR=$(abspath $(HOST))
	cmake --build $(BENCH64) -j $(JOBS) --target installer impborl flash_player_9_0_0

# The shipped stub again with debug information and unstripped, for its code by source file.
stub-sizes: setup host
	cmake -S . -B $(STUBSIZES) $(CMAKE_GEN) -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake \
	  -DCMAKE_BUILD_TYPE=MinSizeRel -DBUILD_TESTING=OFF -DHOST_TOOLS_DIR=$(abspath $(HOST)) \
	  -DCMAKE_CXX_FLAGS=-g -DCMAKE_EXE_LINKER_FLAGS_MINSIZEREL=
	cmake --build $(STUBSIZES) -j $(JOBS) --target installer

bench: host win32 stub-sizes $(if $(filter win64,$(BENCH_ARCH)),bench-win64)
	bash bench/run.sh $(HOST)
	bash bench/sizes.sh $(HOST) $(WIN32)
	python3 bench/stub_by_source.py $(STUBSIZES)/src/installer/installer.exe \
	  --shipped $(WIN32)/src/installer/installer.exe
	python3 bench/installer/run.py $(HOST) $(if $(filter win32,$(BENCH_ARCH)),$(WIN32),$(BENCH64)) $(BENCH_ARCH) \
	  build/bench-installer-$(BENCH_ARCH)

fuzz: fuzz-build
	bash fuzz/run.sh $(FUZZB)

# The release archive for authors on Windows: dist/sspack-<version>.zip.
dist: host win32
	bash scripts/make-dist.sh $(HOST) $(WIN32) dist

clean:
	rm -rf build dist
