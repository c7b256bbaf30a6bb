# Cross build for Debian's armel: 32-bit ARM without a floating-point unit (ARMv5TE and up).
# cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-armel.cmake -DOMBRIVANE_SYSROOT=DIR, with DIR
# made by scripts/sysroot armel DIR.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(OMBRIVANE_CROSS_TRIPLET arm-linux-gnueabi)
set(OMBRIVANE_CROSS_QEMU qemu-arm)
set(OMBRIVANE_CROSS_LOADER /lib/ld-linux.so.3)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
