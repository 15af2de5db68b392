# What `cmake --install` puts where (the program in bin/, its manual page in
# share/man/man1, the README, the copyright and the examples in
# share/doc/vellamore, the DOS program in share/vellamore), and the Debian
# package that `make package` builds from the same install with CPack. A
# build for an ARM board (cmake/linux-cross.cmake) packages its own program
# with the DOS program of the main build.
set(VELLAMORE_DOC_DIR share/doc/vellamore)

install(TARGETS vellamore RUNTIME DESTINATION bin)
# The DOS program, for the DOSBox example (built by platform/dos/dos.cmake).
set(VELLAMORE_DOS_COM ${CMAKE_BINARY_DIR}/dos/VELLAMOR.COM CACHE FILEPATH "the DOS program the package holds")
install(FILES ${VELLAMORE_DOS_COM} DESTINATION share/vellamore)

# Debian ships manual pages and changelogs compressed, without time stamps.
foreach(doc_file vellamore.1 changelog)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/${doc_file}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
    COMMAND gzip -9 -n -c ${CMAKE_SOURCE_DIR}/doc/${doc_file} > ${CMAKE_BINARY_DIR}/doc/${doc_file}.gz
    DEPENDS ${CMAKE_SOURCE_DIR}/doc/${doc_file})
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${CMAKE_BINARY_DIR}/doc/vellamore.1.gz ${CMAKE_BINARY_DIR}/doc/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/doc/vellamore.1.gz DESTINATION share/man/man1)
install(FILES ${CMAKE_BINARY_DIR}/doc/changelog.gz doc/copyright README.md DESTINATION ${VELLAMORE_DOC_DIR})
install(DIRECTORY examples/ DESTINATION ${VELLAMORE_DOC_DIR}/examples
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
  DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE
  PATTERN "*.py" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vellamore)
set(CPACK_PACKAGE_VERSION 1.00)
set(VELLAMORE_PACKAGE_MAINTAINER "The Vellamore authors <vellamore@example.org>"
  CACHE STRING "the Maintainer of the Debian package")
set(VELLAMORE_MAINTAINER ${VELLAMORE_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_CONTACT ${VELLAMORE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "BBS door that gives a caller back the minutes of the call")
# CPack puts the summary first and turns the empty line into Debian's " .".
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Vellamore is a door for bulletin-board systems: it reads the BBS's drop file
(DOOR.SYS, DOOR32.SYS, PCBOARD.SYS, SFDOORS.DAT, DORINFO1.DEF, CALLINFO.BBS,
TRIBBS.SYS or CHAIN.TXT), shows a short title to the caller and on the local
screen, and gives the caller back the minutes the call has used so far.

This Linux build runs the door on a software model of the PC it expects:
host directories as DOS drives, the sysop's terminal as the local screen,
and a telnet socket, standard I/O, a pty or a serial device as the line.")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(CMAKE_CROSSCOMPILING)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${VELLAMORE_DEBIAN_ARCHITECTURE})
  configure_file(${CMAKE_CURRENT_LIST_DIR}/cross_package.cmake ${CMAKE_BINARY_DIR}/cross_package.cmake @ONLY)
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/cross_package.cmake)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
