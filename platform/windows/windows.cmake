# The Windows program build/windows/vellamore.exe and the test BBS beside
# it, cross-compiled with mingw-w64 as a project of their own
# (platform/windows/CMakeLists.txt), built with the rest every time.
include(ExternalProject)
set(WINDOWS_OUTPUT_DIR ${CMAKE_BINARY_DIR}/windows)
set(VELLAMORE_WINDOWS_PROGRAM ${WINDOWS_OUTPUT_DIR}/vellamore.exe)
set(VELLAMORE_WINDOWS_TEST_BBS ${WINDOWS_OUTPUT_DIR}/test_bbs.exe)
ExternalProject_Add(vellamore_windows
  SOURCE_DIR ${CMAKE_SOURCE_DIR}/platform/windows
  BINARY_DIR ${WINDOWS_OUTPUT_DIR}
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${VELLAMORE_WINDOWS_PROGRAM} ${VELLAMORE_WINDOWS_TEST_BBS}
  USES_TERMINAL_BUILD ON)
