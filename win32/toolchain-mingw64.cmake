# Cross compiling for 64-bit desktop Windows with Debian's MinGW-w64
# packages, their headers and libraries used as installed.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(FERROWYN_MINGW_PREFIX x86_64-w64-mingw32)
# The compilers with POSIX threads: their C++ runtime has std::mutex and
# the rest of <thread>, which GoogleTest (the layer's tests) needs.
set(CMAKE_C_COMPILER ${FERROWYN_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${FERROWYN_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${FERROWYN_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${FERROWYN_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
