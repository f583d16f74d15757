# Read by cpack for each generator: a Debian package holds a tree under
# /usr, and its programs must look for their library directory there.
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_MXFILTERS_INSTALL_PREFIX STREQUAL "/usr")
  message(FATAL_ERROR
    "A Debian package installs under /usr, but this tree is configured for "
    "${CPACK_MXFILTERS_INSTALL_PREFIX}: configure a build directory with "
    "-DCMAKE_INSTALL_PREFIX=/usr (scripts/package.sh does).")
endif()
