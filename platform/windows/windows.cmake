# The Windows programs and the test BBS beside each, cross-compiled with
# mingw-w64 as a project of their own (platform/windows/CMakeLists.txt),
# built with the rest every time: build/windows/ for 64-bit Windows and
# build/windows32/ for 32-bit Windows.
include(ExternalProject)
set(WINDOWS_OUTPUT_DIR ${CMAKE_BINARY_DIR}/windows)
set(WINDOWS32_OUTPUT_DIR ${CMAKE_BINARY_DIR}/windows32)
set(VELLAMORE_WINDOWS_PROGRAM ${WINDOWS_OUTPUT_DIR}/vellamore.exe)
set(VELLAMORE_WINDOWS32_PROGRAM ${WINDOWS32_OUTPUT_DIR}/vellamore.exe)
foreach(windows IN ITEMS "vellamore_windows|${WINDOWS_OUTPUT_DIR}|x86_64" "vellamore_windows32|${WINDOWS32_OUTPUT_DIR}|i686")
  string(REPLACE "|" ";" windows "${windows}")
  list(GET windows 0 target)
  list(GET windows 1 output_dir)
  list(GET windows 2 processor)
  ExternalProject_Add(${target}
    SOURCE_DIR ${CMAKE_SOURCE_DIR}/platform/windows
    BINARY_DIR ${output_dir}
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-w64-${processor}.cmake -DCMAKE_BUILD_TYPE=Release
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${output_dir}/vellamore.exe ${output_dir}/test_bbs.exe
    USES_TERMINAL_BUILD ON)
endforeach()

# One Wine prefix for every test run of each width, made once before the
# first of them (tests/windows/wine-prefix.sh), and its server stopped after
# the last: a 64-bit one, where wine64 runs the 64-bit programs (and runs
# 32-bit ones as 64-bit Windows does), and a 32-bit one for Wine's 32-bit
# loader, as on a 32-bit Windows machine.
set(VELLAMORE_WINE_PREFIX ${WINDOWS_OUTPUT_DIR}/wineprefix)
set(VELLAMORE_WINE32_PREFIX ${WINDOWS32_OUTPUT_DIR}/wineprefix)
if(TARGET test_support)
  target_compile_definitions(test_support PUBLIC
    VELLAMORE_WINDOWS_PROGRAM="${VELLAMORE_WINDOWS_PROGRAM}"
    VELLAMORE_WINDOWS_TEST_BBS="${WINDOWS_OUTPUT_DIR}/test_bbs.exe"
    VELLAMORE_WINE_PREFIX="${VELLAMORE_WINE_PREFIX}"
    VELLAMORE_WINDOWS32_PROGRAM="${VELLAMORE_WINDOWS32_PROGRAM}"
    VELLAMORE_WINDOWS32_TEST_BBS="${WINDOWS32_OUTPUT_DIR}/test_bbs.exe"
    VELLAMORE_WINE32_PREFIX="${VELLAMORE_WINE32_PREFIX}")
  foreach(width IN ITEMS "wine|win64|${VELLAMORE_WINE_PREFIX}" "wine32|win32|${VELLAMORE_WINE32_PREFIX}")
    string(REPLACE "|" ";" width "${width}")
    list(GET width 0 fixture)
    list(GET width 1 arch)
    list(GET width 2 prefix)
    add_test(NAME ${fixture}_prefix_is_made COMMAND ${CMAKE_SOURCE_DIR}/tests/windows/wine-prefix.sh start ${prefix} ${arch})
    add_test(NAME ${fixture}_server_is_stopped COMMAND ${CMAKE_SOURCE_DIR}/tests/windows/wine-prefix.sh stop ${prefix} ${arch})
    set_tests_properties(${fixture}_prefix_is_made PROPERTIES FIXTURES_SETUP ${fixture}_prefix TIMEOUT 120)
    set_tests_properties(${fixture}_server_is_stopped PROPERTIES FIXTURES_CLEANUP ${fixture}_prefix)
  endforeach()
endif()

# Debian's 32-bit Wine asks for the time through the 64-bit-time calls,
# which faketime does not catch: tests/support/time64_shim/ forwards them,
# built for each width under build/time64/$LIB, as the loader names its
# library folder (lib/i386-linux-gnu, lib/x86_64-linux-gnu).
set(TIME64_SHIM_SOURCE ${CMAKE_SOURCE_DIR}/tests/support/time64_shim/time64_faketime.c)
set(TIME64_SHIM_DIR ${CMAKE_BINARY_DIR}/time64)
find_program(TIME64_SHIM_CC64 NAMES gcc REQUIRED)
find_program(TIME64_SHIM_CC32 NAMES i686-linux-gnu-gcc REQUIRED)
set(time64_shims)
foreach(width IN ITEMS "x86_64-linux-gnu|${TIME64_SHIM_CC64}" "i386-linux-gnu|${TIME64_SHIM_CC32}")
  string(REPLACE "|" ";" width "${width}")
  list(GET width 0 multiarch)
  list(GET width 1 compiler)
  set(shim ${TIME64_SHIM_DIR}/lib/${multiarch}/libtime64_faketime.so)
  add_custom_command(OUTPUT ${shim}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TIME64_SHIM_DIR}/lib/${multiarch}
    COMMAND ${compiler} -O2 -Wall -Wextra -shared -fPIC -o ${shim} ${TIME64_SHIM_SOURCE}
    DEPENDS ${TIME64_SHIM_SOURCE}
    COMMENT "time64 faketime forwarder for ${multiarch}"
    VERBATIM)
  list(APPEND time64_shims ${shim})
endforeach()
add_custom_target(time64_faketime ALL DEPENDS ${time64_shims})

# The Windows door's end-to-end tests, which run it under Wine: the 64-bit
# programs under wine64 (and the 64-bit test BBS starting the 32-bit door),
# and the same tests again as win32.Suite.Case with the 32-bit programs
# under 32-bit Wine (VELLAMORE_TEST_WINDOWS=win32).
if(TARGET test_support)
  add_executable(windows_e2e_test ${CMAKE_SOURCE_DIR}/tests/windows/windows_e2e_test.cpp)
  target_link_libraries(windows_e2e_test PRIVATE test_support GTest::gtest_main)
  add_dependencies(windows_e2e_test vellamore vellamore_windows vellamore_windows32 time64_faketime)
  target_compile_definitions(test_support PUBLIC VELLAMORE_TIME64_SHIM="${TIME64_SHIM_DIR}/$LIB/libtime64_faketime.so")
  gtest_discover_tests(windows_e2e_test DISCOVERY_TIMEOUT 30 NO_PRETTY_VALUES
    PROPERTIES LABELS e2e TIMEOUT 120 FIXTURES_REQUIRED wine_prefix)
  gtest_discover_tests(windows_e2e_test DISCOVERY_TIMEOUT 30 NO_PRETTY_VALUES TEST_PREFIX win32.
    TEST_FILTER -WindowsDoor.The64BitBbs* PROPERTIES LABELS e2e TIMEOUT 120 FIXTURES_REQUIRED wine32_prefix ENVIRONMENT VELLAMORE_TEST_WINDOWS=win32)
endif()
