# The Windows program: the core's list, the virtual PC (platform/virtual_pc/)
# as every desktop system links it, and platform/windows/ for everything
# that talks to Windows.
get_filename_component(VELLAMORE_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

file(GLOB_RECURSE VELLAMORE_WINDOWS_SOURCES CONFIGURE_DEPENDS
  ${VELLAMORE_ROOT}/platform/virtual_pc/*.cpp ${VELLAMORE_ROOT}/platform/windows/*.cpp)
