# The Linux program for ARM boards: build/arm64/ and build/armhf/, each this
# same source tree configured with its toolchain file (cmake/linux-cross.cmake)
# as a project of its own, built with the rest every time. Each holds the
# program, its Debian package's install and its unit tests.
#
# make test runs them here under qemu-user: every unit test case, through
# the toolchain's emulator, and the end-to-end programs of
# VELLAMORE_QEMU_E2E_TESTS, whose harness starts the ARM program through the
# emulator (VELLAMORE_TEST_DOOR).
include(ExternalProject)
# Each: Debian's architecture, the GNU triple, qemu-user's program, and the
# prefix of its test names: ARM's own names of the two instruction sets
# (A64, A32), short enough that every name fits a line of make test.
set(VELLAMORE_ARM_ARCHITECTURES "arm64|aarch64-linux-gnu|qemu-aarch64|a64" "armhf|arm-linux-gnueabihf|qemu-arm|a32")
# The end-to-end programs that run the ARM door as a caller meets it: the
# start-up, the drop files, DOOR32.SYS on an inherited socket, the give-back
# and every kind of line. The file-fault, signal and terminal tests stay
# native: they reach into the process (a preloaded library, the process
# group, the controlling terminal) where qemu-user stands in between.
set(VELLAMORE_QEMU_E2E_TESTS startup_e2e_test drop_files_e2e_test door32_e2e_test give_back_e2e_test
  serial_line_e2e_test)
# Their cases that run the DOS door in DOSBox, which has no ARM program in it.
set(VELLAMORE_QEMU_E2E_NATIVE_ONLY -Door32OnDos.*)

file(GLOB ARM_UNIT_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/unit/*_test.cpp)
foreach(architecture IN LISTS VELLAMORE_ARM_ARCHITECTURES)
  string(REPLACE "|" ";" architecture "${architecture}")
  list(GET architecture 0 arch)
  list(GET architecture 1 triple)
  list(GET architecture 2 qemu)
  list(GET architecture 3 test_prefix)
  set(arch_dir ${CMAKE_BINARY_DIR}/${arch})
  ExternalProject_Add(vellamore_${arch}
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${arch_dir}
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/${triple}.cmake
               -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
               -DVELLAMORE_DOS_COM=${CMAKE_BINARY_DIR}/dos/VELLAMOR.COM
               -DVELLAMORE_PACKAGE_MAINTAINER=${VELLAMORE_PACKAGE_MAINTAINER}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${arch_dir}/vellamore
    USES_TERMINAL_BUILD ON)
  add_dependencies(vellamore_${arch} vellamor_com)

  find_program(QEMU_${arch} NAMES ${qemu} REQUIRED)
  set(emulator ${QEMU_${arch}})

  # The unit tests, listed when CTest starts (the programs are the
  # sub-build's), each case a test of its own named a64.Suite.Case or a32.Suite.Case.
  foreach(test_source IN LISTS ARM_UNIT_TESTS)
    get_filename_component(test_name ${test_source} NAME_WE)
    set(tests_file ${arch_dir}/${test_name}_qemu_tests.cmake)
    set(include_file ${CMAKE_BINARY_DIR}/qemu/${arch}/${test_name}_include.cmake)
    file(WRITE ${include_file}
      "if(EXISTS \"${arch_dir}/${test_name}\")\n"
      "  if(NOT EXISTS \"${tests_file}\" OR NOT \"${tests_file}\" IS_NEWER_THAN \"${arch_dir}/${test_name}\" OR\n"
      "     NOT \"${tests_file}\" IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")\n"
      "    include(\"${CMAKE_ROOT}/Modules/GoogleTestAddTests.cmake\")\n"
      "    gtest_discover_tests_impl(\n"
      "      TEST_EXECUTABLE [==[${arch_dir}/${test_name}]==]\n"
      "      TEST_EXECUTOR [==[${emulator}]==]\n"
      "      TEST_WORKING_DIR [==[${arch_dir}]==]\n"
      "      TEST_PROPERTIES [==[LABELS;qemu;TIMEOUT;120]==]\n"
      "      TEST_PREFIX [==[${test_prefix}.]==]\n"
      "      NO_PRETTY_VALUES [==[TRUE]==]\n"
      "      TEST_LIST [==[${arch}_${test_name}_TESTS]==]\n"
      "      CTEST_FILE [==[${tests_file}]==]\n"
      "      TEST_DISCOVERY_TIMEOUT [==[60]==])\n"
      "  endif()\n"
      "  include(\"${tests_file}\")\n"
      "else()\n"
      "  add_test(${test_prefix}.${test_name}_NOT_BUILT ${test_prefix}.${test_name}_NOT_BUILT)\n"
      "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
  endforeach()

  # The end-to-end tests against the ARM program, named in the same way. The
  # harness preloads faketime into the emulator, whose clock calls are the
  # program's; the program itself gets no preload of this machine's libraries.
  string(JOIN " " emulator_words ${emulator})
  foreach(test_name IN LISTS VELLAMORE_QEMU_E2E_TESTS)
    add_dependencies(${test_name} vellamore_${arch})
    gtest_discover_tests(${test_name} DISCOVERY_TIMEOUT 30 NO_PRETTY_VALUES TEST_PREFIX ${test_prefix}. DISCOVERY_MODE PRE_TEST
      TEST_FILTER ${VELLAMORE_QEMU_E2E_NATIVE_ONLY}
      PROPERTIES LABELS qemu TIMEOUT 180
      ENVIRONMENT "VELLAMORE_TEST_DOOR=${emulator_words} -U LD_PRELOAD ${arch_dir}/vellamore")
  endforeach()
endforeach()
