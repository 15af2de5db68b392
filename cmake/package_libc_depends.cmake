# Run by CPack for a package of another processor: the package depends on
# the C library from the newest GLIBC_ symbol version the program uses, as
# dpkg-shlibdeps writes it for a native build.
execute_process(COMMAND readelf --version-info --wide "@VELLAMORE_PACKAGED_PROGRAM@"
  OUTPUT_VARIABLE version_info RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "readelf cannot read @VELLAMORE_PACKAGED_PROGRAM@")
endif()
string(REGEX MATCHALL "GLIBC_[0-9]+(\\.[0-9]+)*" versions "${version_info}")
set(newest 2.0)
foreach(version IN LISTS versions)
  string(REPLACE "GLIBC_" "" version ${version})
  if(version VERSION_GREATER newest)
    set(newest ${version})
  endif()
endforeach()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= ${newest})")
