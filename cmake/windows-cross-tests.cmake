# The tests of a Windows cross build (included by tests/CMakeLists.txt when cross-compiling for
# Windows): GoogleTest built from its sources with the cross compiler, and the test programs run
# under Wine through scripts/wine-run.sh, in a Wine prefix of this build's own.

# Debian's libgtest-dev holds Linux libraries only; its source package "googletest" gives the
# sources, which build with any compiler.
set(QW_GOOGLETEST_SOURCE_DIR /usr/src/googletest/googletest CACHE PATH
    "GoogleTest's sources (the googletest folder), built with the cross compiler")
if(NOT EXISTS ${QW_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest sources not found in ${QW_GOOGLETEST_SOURCE_DIR}: install the Debian package "
                      "googletest or set QW_GOOGLETEST_SOURCE_DIR")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${QW_GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
if(NOT TARGET GTest::gtest)
  add_library(GTest::gtest ALIAS gtest)
  add_library(GTest::gtest_main ALIAS gtest_main)
endif()

# Wine runs the test programs, one fresh headless prefix per build folder; a toolchain file or the
# command line may name another emulator.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/wine-run.sh ${CMAKE_BINARY_DIR}/wine-prefix)
endif()

# Test files that need what only the Linux build has: they shell out to the independent readers
# (python3-olefile, gsf, 7-Zip), which the Windows build cannot run.
# The damaged-file corpus and the replay of fuzzer finds bound each check's time and memory in a
# forked child process, which Windows has not.
set(QW_LINUX_ONLY_TESTS engine/packing_real_test.cpp engine/damaged_corpus_test.cpp fuzz/replay_test.cpp)
