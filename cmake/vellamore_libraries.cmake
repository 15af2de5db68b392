# The core and the Linux platform as two static libraries, and vellamore_lib,
# the two linked as one group: the core calls the platform through
# platform/*.h and the platform calls back into the core (the serial
# interrupt entry, main), so the linker has to rescan them.
include(${CMAKE_CURRENT_LIST_DIR}/core_sources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/host_sources.cmake)
find_package(Threads REQUIRED)

add_library(vellamore_core STATIC ${VELLAMORE_CORE_SOURCES})
target_include_directories(vellamore_core PUBLIC ${VELLAMORE_ROOT})

add_library(vellamore_host STATIC ${VELLAMORE_HOST_SOURCES})
target_include_directories(vellamore_host PUBLIC ${VELLAMORE_ROOT})
# The terminal's capabilities through ncurses' libtinfo, the system's own
# (Debian's policy forbids a copy inside the program).
find_library(TERMINFO_LIBRARY NAMES tinfo REQUIRED)
target_link_libraries(vellamore_host PUBLIC Threads::Threads util ${TERMINFO_LIBRARY})

add_library(vellamore_lib INTERFACE)
target_link_libraries(vellamore_lib INTERFACE "$<LINK_GROUP:RESCAN,vellamore_core,vellamore_host>")
