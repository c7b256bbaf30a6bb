# Cross build for Debian's armhf: 32-bit ARM with hardware floating point (ARMv7-A and up).
# cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-armhf.cmake -DOMBRIVANE_SYSROOT=DIR, with DIR
# made by scripts/sysroot armhf DIR.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(OMBRIVANE_CROSS_TRIPLET arm-linux-gnueabihf)
set(OMBRIVANE_CROSS_QEMU qemu-arm)
set(OMBRIVANE_CROSS_LOADER /lib/ld-linux-armhf.so.3)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
