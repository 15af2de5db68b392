# The Windows program: the core's list, the PC model and the pieces of the
# virtual PC that Windows does not yet give faces of its own (the hardware
# face, link settings, telnet and the modem buffer, the settings, the COM
# wiring, code page 437, the taking apart of DOS names)
# as they are, and platform/windows/ for everything that knows Windows.
get_filename_component(VELLAMORE_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

file(GLOB_RECURSE VELLAMORE_WINDOWS_SOURCES CONFIGURE_DEPENDS ${VELLAMORE_ROOT}/platform/windows/*.cpp)
file(GLOB VELLAMORE_PC_SOURCES CONFIGURE_DEPENDS ${VELLAMORE_ROOT}/platform/virtual_pc/pc/*.cpp)
set(VELLAMORE_PORTABLE_HOST_SOURCES
  drives/dos_path.cpp
  hardware.cpp
  settings/com_wiring.cpp
  settings/settings.cpp
  links/link_telnet.cpp
  links/modem_buffer.cpp
  links/open_link.cpp
  links/telnet_filter.cpp
  links/telnet_negotiation.cpp
  sysop/cp437.cpp)
list(TRANSFORM VELLAMORE_PORTABLE_HOST_SOURCES PREPEND ${VELLAMORE_ROOT}/platform/virtual_pc/)
list(APPEND VELLAMORE_WINDOWS_SOURCES ${VELLAMORE_PC_SOURCES} ${VELLAMORE_PORTABLE_HOST_SOURCES})
