# The Windows program: the core's list, the PC model and the pieces of the
# Linux platform that know no POSIX (the hardware face, link settings,
# telnet and the modem buffer, the settings, the COM wiring, the command
# line's options, code page 437,
# the taking apart of DOS names)
# as they are, and platform/windows/ for everything that knows Windows.
get_filename_component(VELLAMORE_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

file(GLOB_RECURSE VELLAMORE_WINDOWS_SOURCES CONFIGURE_DEPENDS ${VELLAMORE_ROOT}/platform/windows/*.cpp)
file(GLOB VELLAMORE_PC_SOURCES CONFIGURE_DEPENDS ${VELLAMORE_ROOT}/platform/host/pc/*.cpp)
set(VELLAMORE_PORTABLE_HOST_SOURCES
  drives/dos_path.cpp
  hardware.cpp
  life/com_wiring.cpp
  life/program_options.cpp
  life/run_record.cpp
  life/settings.cpp
  links/link_telnet.cpp
  links/modem_buffer.cpp
  links/open_link.cpp
  links/telnet_filter.cpp
  links/telnet_negotiation.cpp
  terminal/cp437.cpp)
list(TRANSFORM VELLAMORE_PORTABLE_HOST_SOURCES PREPEND ${VELLAMORE_ROOT}/platform/host/)
list(APPEND VELLAMORE_WINDOWS_SOURCES ${VELLAMORE_PC_SOURCES} ${VELLAMORE_PORTABLE_HOST_SOURCES})
