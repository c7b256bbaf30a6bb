# Prints the command line a cross build runs its programs under, words parted by spaces:
# cmake -DTOOLCHAIN=cmake/toolchain-ARCH.cmake -DOMBRIVANE_SYSROOT=DIR -P cmake/cross-emulator.cmake
include("${TOOLCHAIN}")
string(JOIN " " emulator ${CMAKE_CROSSCOMPILING_EMULATOR})
execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${emulator}")
