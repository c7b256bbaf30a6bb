# The part of the cross toolchain files shared by every architecture: Debian's cross
# compiler for OMBRIVANE_CROSS_TRIPLET, the target's libraries from the sysroot that
# scripts/sysroot makes, and the test programs run under qemu-user with that sysroot, so no
# binfmt registration is needed. The sysroot is given as OMBRIVANE_SYSROOT (a cache entry or
# the environment); scripts/cross-test ARCH makes it and passes it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${OMBRIVANE_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${OMBRIVANE_CROSS_TRIPLET}-g++)
# GCC notes where its calling convention for some arguments changed in GCC 7: it matters
# only when linking with code built by an older GCC, and every part here is built by one.
set(CMAKE_CXX_FLAGS_INIT "-Wno-psabi")

if(NOT OMBRIVANE_SYSROOT AND DEFINED ENV{OMBRIVANE_SYSROOT})
  set(OMBRIVANE_SYSROOT "$ENV{OMBRIVANE_SYSROOT}")
endif()
if(NOT OMBRIVANE_SYSROOT OR NOT EXISTS "${OMBRIVANE_SYSROOT}/.library-path")
  message(FATAL_ERROR "No sysroot for ${OMBRIVANE_CROSS_TRIPLET}: make one with "
                      "scripts/sysroot ARCH DIR and configure with -DOMBRIVANE_SYSROOT=DIR "
                      "(scripts/cross-test ARCH does both)")
endif()
set(OMBRIVANE_SYSROOT "${OMBRIVANE_SYSROOT}" CACHE PATH "The cross build's sysroot")
# The compiler checks are projects of their own, which read this file again.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES OMBRIVANE_SYSROOT)

set(CMAKE_SYSROOT "${OMBRIVANE_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH "${OMBRIVANE_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${OMBRIVANE_SYSROOT}")
set(ENV{PKG_CONFIG_LIBDIR}
    "${OMBRIVANE_SYSROOT}/usr/lib/${OMBRIVANE_CROSS_TRIPLET}/pkgconfig:${OMBRIVANE_SYSROOT}/usr/share/pkgconfig")

# Programs run here under qemu-user, which is given no -L: that would show the sysroot in
# place of the real "/", "/usr" or "/etc" to every file name the program looks up. Instead
# each program names the sysroot's loader as its interpreter, and the loader is handed the
# sysroot's library folders (through the emulated program's environment only). So an
# emulated program sees the disk as it is, /proc/self/exe names it, and the programs it
# starts (/bin/sh, the player, tmux) are the host's and run natively.
# OMBRIVANE_RUN_IN_EMULATOR=OFF builds programs to copy to a device instead: they name the
# device's own loader, and cannot run here.
if(NOT DEFINED OMBRIVANE_RUN_IN_EMULATOR)
  set(OMBRIVANE_RUN_IN_EMULATOR ON)
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES OMBRIVANE_RUN_IN_EMULATOR)
if(OMBRIVANE_RUN_IN_EMULATOR)
  set(CMAKE_EXE_LINKER_FLAGS_INIT
      "-Wl,--dynamic-linker=${OMBRIVANE_SYSROOT}${OMBRIVANE_CROSS_LOADER}")
endif()
# The folders the loader searches, as scripts/sysroot found them.
file(STRINGS "${OMBRIVANE_SYSROOT}/.library-path" folders)
list(TRANSFORM folders PREPEND "${OMBRIVANE_SYSROOT}")
list(JOIN folders ":" library_path)
# By its full name: a test may start a program with a search path of its own.
find_program(OMBRIVANE_QEMU_PROGRAM ${OMBRIVANE_CROSS_QEMU})
if(NOT OMBRIVANE_QEMU_PROGRAM)
  set(OMBRIVANE_QEMU_PROGRAM ${OMBRIVANE_CROSS_QEMU})
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${OMBRIVANE_QEMU_PROGRAM} -E "LD_LIBRARY_PATH=${library_path}")
# Mesa looks for its drivers (the graphical edition's software renderer) in a fixed folder of
# the target's, not by the library path. The host's folder comes after the sysroot's: the
# emulated program's environment reaches the host programs it starts (the player), whose
# Mesa passes over the target's drivers and takes its own.
set(dri "${OMBRIVANE_SYSROOT}/usr/lib/${OMBRIVANE_CROSS_TRIPLET}/dri")
if(EXISTS "${dri}")
  execute_process(COMMAND dpkg-architecture -qDEB_BUILD_MULTIARCH OUTPUT_VARIABLE host_triplet
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  list(APPEND CMAKE_CROSSCOMPILING_EMULATOR -E
       "LIBGL_DRIVERS_PATH=${dri}:/usr/lib/${host_triplet}/dri")
endif()
