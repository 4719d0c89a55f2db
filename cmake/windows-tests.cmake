# The Windows programs proven under Wine (scripts/windows-tests.sh: the cross build, its test
# programs under Wine, the real configurations checked on both systems with the reports compared),
# registered as the test "windows" with the label "windows" where Wine and the mingw-w64 compiler
# are installed. It cross-builds everything, so the ordinary test run leaves it out; the test preset
# "windows" runs it (ctest --preset windows). The sanitizer and fuzz builds do not register it.
if(CMAKE_CROSSCOMPILING OR QW_SANITIZE OR QW_FUZZ)
  return()
endif()
find_program(QW_WINE NAMES wine wine64 PATHS /usr/lib/wine NO_CACHE)
find_program(QW_MINGW64_CXX NAMES x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-g++ NO_CACHE)
if(NOT QW_WINE OR NOT QW_MINGW64_CXX)
  message(STATUS "Wine or mingw-w64 not found: the Windows test (label windows) is not registered")
  return()
endif()
add_test(NAME windows
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/windows-tests.sh --build-dir ${CMAKE_BINARY_DIR}/mingw64
          --linux-program $<TARGET_FILE:quorvane-check>)
# It uses every core itself.
set_tests_properties(windows PROPERTIES LABELS windows TIMEOUT 3600 RUN_SERIAL TRUE)
