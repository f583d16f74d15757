# Run at install time where the table has a directory of its own: a real
# install (no DESTDIR; cpack installs under a prefix of its own) builds
# it there from the macros just installed, as the package's postinst does.
if("$ENV{DESTDIR}" STREQUAL "" AND EXISTS "${mxfilters_mxcrent}"
   AND CMAKE_INSTALL_PREFIX STREQUAL mxfilters_configured_prefix)
  message(STATUS "Building the entity table in ${mxfilters_table_dir}")
  file(MAKE_DIRECTORY ${mxfilters_table_dir})
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=MXLIBDIR ${mxfilters_mxcrent} --quiet
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(WARNING "mxcrent failed; run it before mxrplent reads the table")
  endif()
endif()
