# The release. The door ZIPs are built with everything else (make test
# unpacks and runs them): build/zips/vellamore-VERSION-dos.zip, -win64.zip
# and -win32.zip, packed by tools/door-zip.py. `make dist` then writes every
# artifact of the release into build/dist/ (tools/make-dist.sh): the three
# Debian packages (amd64, arm64, armhf), the three ZIPs, the source archive
# and SHA256SUMS.
find_program(RELEASE_PYTHON NAMES python3 REQUIRED)
set(VELLAMORE_VERSION ${CPACK_PACKAGE_VERSION})
set(RELEASE_ZIP_DIR ${CMAKE_BINARY_DIR}/zips)
set(RELEASE_ZIP_SOURCES ${CMAKE_SOURCE_DIR}/tools/door-zip.py ${CMAKE_SOURCE_DIR}/tools/sysop-guide.py
  ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/examples/windows/rundoor.bat
  ${CMAKE_SOURCE_DIR}/examples/r/wc30/wcwork/node1/userinfo.dat)
set(VELLAMORE_DOOR_ZIPS)
foreach(zip IN ITEMS "dos|${DOS_OUTPUT_DIR}/VELLAMOR.COM" "win64|${VELLAMORE_WINDOWS_PROGRAM}"
    "win32|${VELLAMORE_WINDOWS32_PROGRAM}")
  string(REPLACE "|" ";" zip "${zip}")
  list(GET zip 0 platform)
  list(GET zip 1 program)
  set(output ${RELEASE_ZIP_DIR}/vellamore-${VELLAMORE_VERSION}-${platform}.zip)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${RELEASE_ZIP_DIR}
    COMMAND ${RELEASE_PYTHON} ${CMAKE_SOURCE_DIR}/tools/door-zip.py ${platform} ${program} ${VELLAMORE_VERSION}
            ${CMAKE_SOURCE_DIR} ${output}
    DEPENDS ${program} ${RELEASE_ZIP_SOURCES}
    COMMENT "Release: vellamore-${VELLAMORE_VERSION}-${platform}.zip"
    VERBATIM)
  list(APPEND VELLAMORE_DOOR_ZIPS ${output})
endforeach()
add_custom_target(door_zips ALL DEPENDS ${VELLAMORE_DOOR_ZIPS})
add_dependencies(door_zips vellamor_com vellamore_windows vellamore_windows32)

add_custom_target(dist
  COMMAND ${CMAKE_SOURCE_DIR}/tools/make-dist.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR} ${VELLAMORE_VERSION}
          ${CMAKE_BINARY_DIR}/dist
  USES_TERMINAL
  VERBATIM)
add_dependencies(dist door_zips vellamore compressed_docs vellamor_com vellamore_arm64 vellamore_armhf)

# Each Windows ZIP holds its files, and a console program for its processor
# that loads only Windows's own DLLs.
set(WINDOWS_ZIP_FILES VELLAMORE.EXE FILE_ID.DIZ VELLAMOR.TXT LICENSE.TXT RUNDOOR.BAT GAP.CFG DOOR32.CFG PCB.CFG SF.CFG
  RBBS.CFG WC.CFG TRIBBS.CFG WWIV.CFG WC30/WCWORK/NODE1/USERINFO.DAT)
foreach(zip IN ITEMS "win64|amd64" "win32|i386")
  string(REPLACE "|" ";" zip "${zip}")
  list(GET zip 0 platform)
  list(GET zip 1 processor)
  add_test(NAME ${platform}_zip_holds_a_console_program_that_loads_only_windows_dlls
    COMMAND ${RELEASE_PYTHON} ${CMAKE_SOURCE_DIR}/tests/windows/check-zip.py
            ${RELEASE_ZIP_DIR}/vellamore-${VELLAMORE_VERSION}-${platform}.zip ${processor} ${WINDOWS_ZIP_FILES})
endforeach()

# Each ZIP unpacked as a sysop unpacks it, its files and text checked, and
# its door run from the unpacked folder (the DOS one in DOSBox, the Windows
# ones under Wine); each Debian package built and checked with lintian.
if(TARGET test_support)
  add_executable(release_e2e_test ${CMAKE_SOURCE_DIR}/tests/release/release_e2e_test.cpp)
  target_link_libraries(release_e2e_test PRIVATE test_support GTest::gtest_main)
  add_dependencies(release_e2e_test door_zips vellamore vellamore_arm64 vellamore_armhf)
  target_compile_definitions(release_e2e_test PRIVATE
    VELLAMORE_RELEASE_ZIPS="${RELEASE_ZIP_DIR}" VELLAMORE_VERSION="${VELLAMORE_VERSION}")
  # The 32-bit ZIP's door runs on the 32-bit Windows, the rest on the 64-bit one.
  gtest_discover_tests(release_e2e_test DISCOVERY_TIMEOUT 30 NO_PRETTY_VALUES TEST_FILTER -*win32*
    PROPERTIES LABELS e2e TIMEOUT 180 FIXTURES_REQUIRED wine_prefix)
  gtest_discover_tests(release_e2e_test DISCOVERY_TIMEOUT 30 NO_PRETTY_VALUES TEST_FILTER *win32*
    PROPERTIES LABELS e2e TIMEOUT 180 FIXTURES_REQUIRED wine32_prefix)
endif()
