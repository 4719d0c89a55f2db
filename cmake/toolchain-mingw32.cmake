# Cross-compiling for 32-bit Windows with mingw-w64 (Debian: g++-mingw-w64-i686-posix,
# libz-mingw-w64-dev). The platform itself is a 32-bit program, so this is the build that matches
# the machines it runs on.
#   cmake -S . -B build-mingw32 -G Ninja --toolchain cmake/toolchain-mingw32.cmake
set(QW_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
