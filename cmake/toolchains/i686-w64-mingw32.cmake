# 32-bit Windows, the library's home: MinGW-w64 with POSIX threads (the win32
# thread variant lacks std::mutex), linked statically so the DLL imports only
# Windows system DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(RT_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
