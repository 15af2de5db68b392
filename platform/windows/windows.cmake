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

# One Wine prefix for every test run, made once before the first of them
# (tests/windows/wine-prefix.sh), and its server stopped after the last.
set(VELLAMORE_WINE_PREFIX ${WINDOWS_OUTPUT_DIR}/wineprefix)
if(TARGET test_support)
  target_compile_definitions(test_support PUBLIC
    VELLAMORE_WINDOWS_PROGRAM="${VELLAMORE_WINDOWS_PROGRAM}"
    VELLAMORE_WINDOWS_TEST_BBS="${VELLAMORE_WINDOWS_TEST_BBS}"
    VELLAMORE_WINE_PREFIX="${VELLAMORE_WINE_PREFIX}")
  add_test(NAME wine_prefix_is_made COMMAND ${CMAKE_SOURCE_DIR}/tests/windows/wine-prefix.sh start ${VELLAMORE_WINE_PREFIX})
  add_test(NAME wine_server_is_stopped COMMAND ${CMAKE_SOURCE_DIR}/tests/windows/wine-prefix.sh stop ${VELLAMORE_WINE_PREFIX})
  set_tests_properties(wine_prefix_is_made PROPERTIES FIXTURES_SETUP wine_prefix TIMEOUT 120)
  set_tests_properties(wine_server_is_stopped PROPERTIES FIXTURES_CLEANUP wine_prefix)
endif()

# The Windows door's end-to-end tests, which run it under Wine.
if(TARGET test_support)
  add_executable(windows_e2e_test ${CMAKE_SOURCE_DIR}/tests/windows/windows_e2e_test.cpp)
  target_link_libraries(windows_e2e_test PRIVATE test_support GTest::gtest_main)
  add_dependencies(windows_e2e_test vellamore vellamore_windows)
  gtest_discover_tests(windows_e2e_test DISCOVERY_TIMEOUT 30 NO_PRETTY_VALUES
    PROPERTIES LABELS e2e TIMEOUT 120 FIXTURES_REQUIRED wine_prefix)
endif()

# The release for Windows BBSes: build/windows/vellamore-windows.zip with
# the program, the DOOR32 example (its configuration and a batch file for
# the BBS to start) and the README.
set(VELLAMORE_WINDOWS_ZIP ${WINDOWS_OUTPUT_DIR}/vellamore-windows.zip)
set(WINDOWS_RELEASE_DIR ${WINDOWS_OUTPUT_DIR}/release)
set(WINDOWS_RELEASE_FILES VELLAMORE.EXE DOOR32.CFG RUNDOOR.BAT README.MD)
add_custom_command(OUTPUT ${VELLAMORE_WINDOWS_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${WINDOWS_RELEASE_DIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${WINDOWS_RELEASE_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy ${VELLAMORE_WINDOWS_PROGRAM} ${WINDOWS_RELEASE_DIR}/VELLAMORE.EXE
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/examples/door32/door.cfg ${WINDOWS_RELEASE_DIR}/DOOR32.CFG
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/examples/windows/rundoor.bat ${WINDOWS_RELEASE_DIR}/RUNDOOR.BAT
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/README.md ${WINDOWS_RELEASE_DIR}/README.MD
  COMMAND ${CMAKE_COMMAND} -E chdir ${WINDOWS_RELEASE_DIR}
          ${CMAKE_COMMAND} -E tar cf ${VELLAMORE_WINDOWS_ZIP} --format=zip ${WINDOWS_RELEASE_FILES}
  DEPENDS vellamore_windows ${VELLAMORE_WINDOWS_PROGRAM} ${CMAKE_SOURCE_DIR}/examples/door32/door.cfg
          ${CMAKE_SOURCE_DIR}/examples/windows/rundoor.bat ${CMAKE_SOURCE_DIR}/README.md
  COMMENT "Windows: vellamore-windows.zip"
  VERBATIM)
add_custom_target(vellamore_windows_zip ALL DEPENDS ${VELLAMORE_WINDOWS_ZIP})
add_test(NAME windows_zip_holds_the_program_the_door32_example_and_the_readme
  COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/windows/check-zip.py ${VELLAMORE_WINDOWS_ZIP} ${WINDOWS_RELEASE_FILES})
