# Every tests/fuzz/*_fuzz.cpp is a libFuzzer target, built by the sub-build in
# tests/fuzz/CMakeLists.txt with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer, and run by tools/run-fuzzer.sh for a bounded
# number of inputs from its corpus in tests/fuzz/corpus/<name>/.
include(ExternalProject)
find_program(FUZZ_CXX clang++ REQUIRED)
set(FUZZ_RUNS 20000 CACHE STRING "inputs each fuzzer tries in make test")
set(FUZZ_BINARY_DIR ${CMAKE_BINARY_DIR}/fuzz)
ExternalProject_Add(fuzzers
  SOURCE_DIR ${CMAKE_SOURCE_DIR}/tests/fuzz
  BINARY_DIR ${FUZZ_BINARY_DIR}
  CMAKE_ARGS -DCMAKE_CXX_COMPILER=${FUZZ_CXX}
  INSTALL_COMMAND ""
  BUILD_ALWAYS TRUE)

file(GLOB FUZZ_TARGETS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/*_fuzz.cpp)
foreach(fuzz_source IN LISTS FUZZ_TARGETS)
  get_filename_component(fuzz_name ${fuzz_source} NAME_WE)
  add_test(NAME ${fuzz_name}
    COMMAND ${CMAKE_SOURCE_DIR}/tools/run-fuzzer.sh ${fuzz_name} ${FUZZ_BINARY_DIR} ${FUZZ_RUNS})
  set_tests_properties(${fuzz_name} PROPERTIES LABELS fuzz TIMEOUT 900)
endforeach()
