# The Linux platform: the virtual PC (platform/virtual_pc/: the faces of
# platform/*.h, the PC model and all that knows no operating system) and
# the POSIX room (platform/posix/); main.cpp is the program's own.
get_filename_component(VELLAMORE_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

file(GLOB_RECURSE VELLAMORE_HOST_SOURCES CONFIGURE_DEPENDS
  ${VELLAMORE_ROOT}/platform/virtual_pc/*.cpp ${VELLAMORE_ROOT}/platform/posix/*.cpp)
list(REMOVE_ITEM VELLAMORE_HOST_SOURCES ${VELLAMORE_ROOT}/platform/posix/main.cpp)
set(VELLAMORE_HOST_MAIN ${VELLAMORE_ROOT}/platform/posix/main.cpp)
