# What both mingw-w64 toolchain files share; they set QW_MINGW_TRIPLE and CMAKE_SYSTEM_PROCESSOR.
set(CMAKE_SYSTEM_NAME Windows)

# The "posix" flavour of the compiler: its C++ library has std::thread and std::mutex, which the
# "win32" flavour of gcc 12 lacks. Its threads library is linked statically below, like the rest.
# The C compiler is there for GoogleTest's build, which enables C.
find_program(QW_MINGW_CXX NAMES ${QW_MINGW_TRIPLE}-g++-posix ${QW_MINGW_TRIPLE}-g++)
find_program(QW_MINGW_CC NAMES ${QW_MINGW_TRIPLE}-gcc-posix ${QW_MINGW_TRIPLE}-gcc)
if(NOT QW_MINGW_CXX OR NOT QW_MINGW_CC)
  message(FATAL_ERROR "${QW_MINGW_TRIPLE}-g++ not found: install g++-mingw-w64 (scripts/install-deps.sh windows)")
endif()
set(CMAKE_CXX_COMPILER ${QW_MINGW_CXX})
set(CMAKE_C_COMPILER ${QW_MINGW_CC})
set(CMAKE_RC_COMPILER ${QW_MINGW_TRIPLE}-windres)

# Libraries and headers of the target only; programs of the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${QW_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Everything static, so that the programs run on a bare Windows: no libstdc++, libgcc, winpthread
# or zlib DLL beside them.
set(ZLIB_USE_STATIC_LIBS ON)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Unicode entry points of the system's API by default (CreateFile is CreateFileW, and so on); the
# code names the W functions anyway, this keeps a stray generic name from taking the ANSI one.
# Windows 7 is the oldest system the programs are built for.
set(CMAKE_CXX_FLAGS_INIT "-DUNICODE -D_UNICODE -D_WIN32_WINNT=0x0601")
