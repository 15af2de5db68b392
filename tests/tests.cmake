find_package(GTest REQUIRED)
include(GoogleTest)

# Shared test helpers (e2e harness, fixtures on disk).
file(GLOB TEST_SUPPORT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
add_library(test_support STATIC ${TEST_SUPPORT_SOURCES})
target_include_directories(test_support PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(test_support PUBLIC vellamore_lib GTest::gtest)
target_compile_definitions(test_support PUBLIC
  VELLAMORE_BINARY="$<TARGET_FILE:vellamore>"
  VELLAMORE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")

# An LD_PRELOAD library that fails a chosen file call of the program, for
# the fault-injection tests of the end-to-end suite.
add_library(file_fault_shim SHARED ${CMAKE_SOURCE_DIR}/tests/support/fault_shim/file_faults.cpp)
target_link_libraries(file_fault_shim PRIVATE ${CMAKE_DL_LIBS})
target_compile_definitions(test_support PUBLIC FILE_FAULT_SHIM="$<TARGET_FILE:file_fault_shim>")

# One executable per test file, so a test file only needs what it uses.
file(GLOB UNIT_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/unit/*_test.cpp)
file(GLOB E2E_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/e2e/*_test.cpp)
foreach(test_source IN LISTS UNIT_TESTS E2E_TESTS)
  get_filename_component(test_name ${test_source} NAME_WE)
  add_executable(${test_name} ${test_source})
  target_link_libraries(${test_name} PRIVATE test_support GTest::gtest_main)
  if(test_source IN_LIST E2E_TESTS)
    add_dependencies(${test_name} vellamore file_fault_shim)
    gtest_discover_tests(${test_name} DISCOVERY_TIMEOUT 30 NO_PRETTY_VALUES PROPERTIES LABELS e2e TIMEOUT 120)
  else()
    gtest_discover_tests(${test_name} DISCOVERY_TIMEOUT 30 NO_PRETTY_VALUES PROPERTIES LABELS unit TIMEOUT 60)
  endif()
endforeach()

# The core must compile as 16-bit real-mode code for the DOS build; the check
# must also refuse what the DOS build cannot link or run.
set(CORE16_CHECK ${CMAKE_SOURCE_DIR}/tools/check-core-16bit.sh)
add_test(NAME core_compiles_16bit
  COMMAND ${CORE16_CHECK} ${CMAKE_CXX_COMPILER} ${CMAKE_BINARY_DIR}/core16 ${VELLAMORE_CORE_SOURCES})
foreach(refused IN ITEMS
    "static_constructor|static constructor"
    "wide_division|runtime helpers"
    "memory_copy|memory helpers")
  string(REPLACE "|" ";" refused "${refused}")
  list(GET refused 0 refused_source)
  list(GET refused 1 refused_reason)
  add_test(NAME core_16bit_check_refuses_${refused_source}
    COMMAND ${CMAKE_SOURCE_DIR}/tests/core16/expect_refused.sh ${CORE16_CHECK} ${CMAKE_CXX_COMPILER}
      ${CMAKE_BINARY_DIR}/core16_refused ${CMAKE_SOURCE_DIR}/tests/core16/${refused_source}.cpp "${refused_reason}")
endforeach()

# Every test name fits on one line of make test's output.
add_test(NAME test_names_fit_a_line COMMAND ${CMAKE_SOURCE_DIR}/tools/check-test-names.sh ${CMAKE_BINARY_DIR})

# The folders include each other one way only, and the platform keeps its
# rooms apart (the virtual PC, the POSIX room, the Windows room); every source file has its line in doc/CODE-MAP.md, and the
# map names no file that is gone. Each check also runs on a case tree of
# tests/include_graph/ or tests/code_map/, and must refuse it with its
# message.
add_test(NAME include_graph_runs_one_way COMMAND ${CMAKE_SOURCE_DIR}/tools/check-include-graph.sh)
add_test(NAME code_map_lists_every_source_file COMMAND ${CMAKE_SOURCE_DIR}/tools/check-code-map.sh)
foreach(refused IN ITEMS
    "include_graph|a_circle|include_graph/cycle|the folders include each other in a circle"
    "include_graph|an_include_of_the_faces|include_graph/upward|a room includes the virtual PC's top"
    "include_graph|a_circle_of_platform_files|include_graph/circle|files of the desktop rooms include each other in a circle"
    "include_graph|a_service_past_its_face|include_graph/service|only the face includes a platform service"
    "include_graph|a_service_without_a_face|include_graph/service|platform/idle.h has no face file"
    "include_graph|a_system_header_in_the_virtual_pc|include_graph/system_header|the virtual PC takes only the C\\+\\+ library's"
    "include_graph|a_system_room_under_the_virtual_pc|include_graph/downward|the virtual PC reaches a system room past its interface"
    "include_graph|a_windows_include_in_posix|include_graph/posix_to_windows|the system rooms include each other"
    "include_graph|a_posix_include_in_windows|include_graph/windows_to_posix|the system rooms include each other"
    "code_map|an_unlisted_file|code_map|door/unlisted.cpp has no line"
    "code_map|a_line_for_a_file_that_is_gone|code_map|doc/CODE-MAP.md names door/gone.cpp")
  string(REPLACE "|" ";" refused "${refused}")
  list(GET refused 0 refused_check)
  list(GET refused 1 refused_name)
  list(GET refused 2 refused_tree)
  list(GET refused 3 refused_message)
  string(REPLACE "_" "-" refused_tool "${refused_check}")
  add_test(NAME ${refused_check}_check_refuses_${refused_name}
    COMMAND ${CMAKE_SOURCE_DIR}/tools/check-${refused_tool}.sh ${CMAKE_SOURCE_DIR}/tests/${refused_tree})
  set_tests_properties(${refused_check}_check_refuses_${refused_name} PROPERTIES
    PASS_REGULAR_EXPRESSION "FAIL: ${refused_message}")
endforeach()

include(tests/fuzz/fuzz.cmake)
