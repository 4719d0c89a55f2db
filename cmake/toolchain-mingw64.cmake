# Cross-compiling the core, the command line and their tests for 64-bit Windows with mingw-w64
# (Debian: g++-mingw-w64-x86-64-posix, libz-mingw-w64-dev).
#   cmake -S . -B build-mingw -G Ninja --toolchain cmake/toolchain-mingw64.cmake
set(QW_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
