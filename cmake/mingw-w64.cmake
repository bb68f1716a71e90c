# Cross-building for 64-bit Windows with Debian's MinGW-w64. The -posix
# compilers: the default win32 thread model has no std::mutex or std::thread.
#   cmake --toolchain cmake/mingw-w64.cmake -DPLIM_WXMSW_PREFIX="$(scripts/wxmsw)" ...
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PLIM_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${PLIM_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PLIM_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${PLIM_MINGW_TRIPLE}-windres)
# windres preprocesses with the C compiler of the same thread model.
set(CMAKE_RC_FLAGS_INIT "--preprocessor=${PLIM_MINGW_TRIPLE}-gcc-posix --preprocessor-arg=-E --preprocessor-arg=-xc-header --preprocessor-arg=-DRC_INVOKED")

# Libraries and headers of the target only; programs (msgfmt, makensis) of the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${PLIM_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
