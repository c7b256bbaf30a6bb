# Cross build for Debian's arm64: 64-bit ARM (ARMv8-A).
# cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-arm64.cmake -DOMBRIVANE_SYSROOT=DIR, with DIR
# made by scripts/sysroot arm64 DIR.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(OMBRIVANE_CROSS_TRIPLET aarch64-linux-gnu)
set(OMBRIVANE_CROSS_QEMU qemu-aarch64)
set(OMBRIVANE_CROSS_LOADER /lib/ld-linux-aarch64.so.1)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
