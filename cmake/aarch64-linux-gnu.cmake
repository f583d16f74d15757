# Cross-compiling for 64-bit Arm on Debian: the cross compilers of
# g++-aarch64-linux-gnu, the libraries from the arm64 multiarch packages
# (libfl-dev:arm64, libgtest-dev:arm64, libgmock-dev:arm64, libhwy-dev:arm64)
# and qemu-user-static to run what was built, from ctest and at build time.
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# Multiarch: libraries, their CMake packages and pkg-config files live in
# /usr/lib/aarch64-linux-gnu of the host's own tree, so no separate root.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
# No -L /usr/aarch64-linux-gnu: that would load the cross toolchain's
# dynamic loader beside the C library of libc6:arm64, which the other arm64
# libraries bring, and the two builds together hang in fork(). Without it
# qemu takes /lib/ld-linux-aarch64.so.1 of libc6:arm64, matching its C library.
# qemu's default processor has SVE and SVE2, which Highway's dispatch would
# take; a plain ARMv8.0 processor runs the NEON code that every arm64
# machine has, and fails on any instruction a later revision added.
set(ARM64_CPU cortex-a72 CACHE STRING "Processor qemu emulates (qemu-aarch64-static -cpu help)")
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64-static -cpu ${ARM64_CPU})
# The Debian package is for the target, not for the machine that builds it.
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
