# Every tests/fuzz/*_fuzz.cpp is a libFuzzer target, built with clang under
# AddressSanitizer and UndefinedBehaviorSanitizer and run for a bounded
# number of inputs from its corpus in tests/fuzz/corpus/<name>/.
set(FUZZ_RUNS 20000 CACHE STRING "inputs each fuzzer tries in make test")
file(GLOB FUZZ_TARGETS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/*_fuzz.cpp)
foreach(fuzz_source IN LISTS FUZZ_TARGETS)
  get_filename_component(fuzz_name ${fuzz_source} NAME_WE)
  add_test(NAME ${fuzz_name}
    COMMAND ${CMAKE_SOURCE_DIR}/tools/run-fuzzer.sh ${fuzz_name} ${CMAKE_BINARY_DIR}/fuzz ${FUZZ_RUNS})
  set_tests_properties(${fuzz_name} PROPERTIES LABELS fuzz TIMEOUT 900)
endforeach()
