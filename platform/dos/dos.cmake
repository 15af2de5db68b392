# The DOS program build/dos/VELLAMOR.COM: the core and platform/dos/ as
# 16-bit real-mode code in one segment, linked at offset 100h into a flat
# binary. It needs g++ and binutils only, whatever compiler the rest uses.
find_program(DOS_CXX NAMES g++ REQUIRED)
find_program(DOS_LD NAMES ld REQUIRED)
find_program(DOS_OBJCOPY NAMES objcopy REQUIRED)
find_program(DOS_NM NAMES nm REQUIRED)

set(DOS_DIR ${CMAKE_CURRENT_LIST_DIR})
set(DOS_OUTPUT_DIR ${CMAKE_BINARY_DIR}/dos)
set(DOS_CXX_FLAGS
  -std=c++20 -m16 -march=i386 -Os -ffreestanding -fno-exceptions -fno-rtti -fno-pic
  -fno-asynchronous-unwind-tables -fno-threadsafe-statics -nostdlib
  # size: no stack realignment or frame pointer, arguments in registers,
  # unused code dropped, and the small platform calls inlined across files
  -fno-stack-protector -mpreferred-stack-boundary=2 -mregparm=3 -fomit-frame-pointer -fno-jump-tables
  -ffunction-sections -fdata-sections -flto
  # debug information only in the ELF, for the size per folder (tools/dos-footprint.sh)
  -g -Wall -Wextra -I${CMAKE_SOURCE_DIR})

set(DOS_CORE_SOURCES ${VELLAMORE_CORE_SOURCES})
file(GLOB DOS_PLATFORM_SOURCES CONFIGURE_DEPENDS ${DOS_DIR}/*.cpp)

set(DOS_OBJECTS)
foreach(source IN LISTS DOS_CORE_SOURCES DOS_PLATFORM_SOURCES)
  file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${source})
  string(REGEX REPLACE "\\.cpp$" ".o" object ${relative})
  set(object ${DOS_OUTPUT_DIR}/objects/${object})
  get_filename_component(object_dir ${object} DIRECTORY)
  add_custom_command(OUTPUT ${object}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${object_dir}
    COMMAND ${DOS_CXX} ${DOS_CXX_FLAGS} -MD -MF ${object}.d -c ${source} -o ${object}
    DEPENDS ${source}
    DEPFILE ${object}.d
    COMMENT "DOS: ${relative}"
    VERBATIM)
  list(APPEND DOS_OBJECTS ${object})
endforeach()

# name: the output file; all: ALL or NOT_ALL (built on request only);
# the rest: assembler symbols for the start-up.
function(add_dos_program target name all)
  set(start ${DOS_OUTPUT_DIR}/objects/${target}_start.o)
  set(definitions)
  foreach(symbol IN LISTS ARGN)
    list(APPEND definitions -Wa,--defsym,${symbol}=1)
  endforeach()
  add_custom_command(OUTPUT ${start}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${DOS_OUTPUT_DIR}/objects
    COMMAND ${DOS_CXX} -m16 -g -c -x assembler-with-cpp ${definitions} ${DOS_DIR}/start.S -o ${start}
    DEPENDS ${DOS_DIR}/start.S
    COMMENT "DOS: start-up for ${name}"
    VERBATIM)
  add_custom_command(OUTPUT ${DOS_OUTPUT_DIR}/${name}
    COMMAND ${DOS_DIR}/link-com.sh ${DOS_OBJCOPY} ${DOS_NM} ${DOS_DIR}/vellamor.ld ${DOS_OUTPUT_DIR}/${name}
            ${DOS_CXX} ${DOS_CXX_FLAGS} -static -Wl,-m,elf_i386 -Wl,--gc-sections -Wl,--no-warn-rwx-segments
            -Wl,--build-id=none ${start} ${DOS_OBJECTS}
    DEPENDS ${start} ${DOS_OBJECTS} ${DOS_DIR}/vellamor.ld ${DOS_DIR}/link-com.sh
    COMMENT "DOS: linking ${name}"
    VERBATIM)
  if(all STREQUAL "ALL")
    add_custom_target(${target} ALL DEPENDS ${DOS_OUTPUT_DIR}/${name})
  else()
    add_custom_target(${target} DEPENDS ${DOS_OUTPUT_DIR}/${name})
  endif()
endfunction()

# name: says the program's size at every build, also when nothing was linked.
function(add_dos_size_report target name)
  get_filename_component(stem ${name} NAME_WE)
  add_custom_target(${target}_size ALL COMMAND ${CMAKE_COMMAND} -E cat ${DOS_OUTPUT_DIR}/${stem}.size VERBATIM)
  add_dependencies(${target}_size ${target})
endfunction()

add_dos_program(vellamor_com VELLAMOR.COM ALL)
add_dos_size_report(vellamor_com VELLAMOR.COM)
# The same program measuring its stacks: at the end it leaves the deepest use
# of each at 0040:00F0 for the benchmark's helper to collect.
add_dos_program(vellamor_probe VELLAPRB.COM NOT_ALL STACK_PROBE)
# Both programs list the same object rules; built side by side, make would
# compile each object twice at once and the linker could read a half-written
# one. The probe waits until the program has built them.
add_dependencies(vellamor_probe vellamor_com)

# The test helper that DOSBox runs around the door (tests/dos/vtest.S).
set(DOS_HELPER ${DOS_OUTPUT_DIR}/VTEST.COM)
add_custom_command(OUTPUT ${DOS_HELPER}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${DOS_OUTPUT_DIR}
  COMMAND ${DOS_CXX} -m16 -c -x assembler-with-cpp ${CMAKE_SOURCE_DIR}/tests/dos/vtest.S -o ${DOS_OUTPUT_DIR}/vtest.o
  COMMAND ${DOS_LD} -N -m elf_i386 -Ttext 0x100 -e _start --no-warn-rwx-segments -o ${DOS_OUTPUT_DIR}/vtest.elf ${DOS_OUTPUT_DIR}/vtest.o
  COMMAND ${DOS_OBJCOPY} -O binary ${DOS_OUTPUT_DIR}/vtest.elf ${DOS_HELPER}
  DEPENDS ${CMAKE_SOURCE_DIR}/tests/dos/vtest.S
  COMMENT "DOS: test helper VTEST.COM"
  VERBATIM)
add_custom_target(vtest_com ALL DEPENDS ${DOS_HELPER})

if(TARGET test_support)
  target_compile_definitions(test_support PUBLIC
    VELLAMORE_DOS_PROGRAM="${DOS_OUTPUT_DIR}/VELLAMOR.COM" VELLAMORE_DOS_HELPER="${DOS_HELPER}")
endif()
if(TARGET dos_stack_bench)
  add_dependencies(dos_stack_bench vellamor_probe vtest_com)
  target_compile_definitions(dos_stack_bench PRIVATE VELLAMORE_DOS_PROBE="${DOS_OUTPUT_DIR}/VELLAPRB.COM")
endif()
if(TARGET dosbox_e2e_test)
  add_dependencies(dosbox_e2e_test vellamor_com vtest_com)
endif()
