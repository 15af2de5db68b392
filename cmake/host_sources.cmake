# The Linux platform: the face at platform/host/'s top, the host's life, the
# PC model, the links, the host drives and the sysop's terminal in its rooms;
# main.cpp is the program's own.
get_filename_component(VELLAMORE_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

file(GLOB_RECURSE VELLAMORE_HOST_SOURCES CONFIGURE_DEPENDS ${VELLAMORE_ROOT}/platform/host/*.cpp)
list(REMOVE_ITEM VELLAMORE_HOST_SOURCES ${VELLAMORE_ROOT}/platform/host/main.cpp)
set(VELLAMORE_HOST_MAIN ${VELLAMORE_ROOT}/platform/host/main.cpp)
