# The core: freestanding C++ that the DOS program and the Linux program both
# compile, and that reaches the machine only through platform/*.h. Every build
# of the core (the Linux library, the DOS program, the 16-bit check, the
# fuzzers, the benchmarks) takes its sources from this one list.
get_filename_component(VELLAMORE_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

set(VELLAMORE_CORE_SOURCES
  base/door_info.cpp
  base/string_helpers.cpp
  runtime/program_end.cpp
  serial/port_io.cpp
  serial/port_setup.cpp
  screen/ansi.cpp
  screen/console.cpp
  screen/door_output.cpp
  screen/rip_probe.cpp
  screen/status_line.cpp
  setup/config.cpp
  setup/door32_line.cpp
  setup/drop_file_report.cpp
  setup/file_exists.cpp
  setup/line_drop_files.cpp
  setup/node_setting.cpp
  setup/number_syntax.cpp
  setup/pcboard_sys.cpp
  setup/setup_message.cpp
  setup/text_file.cpp
  door/door_program.cpp
  door/give_back.cpp
  door/interrupted_rewrite.cpp)
list(TRANSFORM VELLAMORE_CORE_SOURCES PREPEND ${VELLAMORE_ROOT}/)
