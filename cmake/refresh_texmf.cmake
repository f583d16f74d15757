# Run at install time: refresh the file name database of the TeX tree
# that marlix.sty went into, when it is the tree the build was configured
# for and nothing is staged (no DESTDIR; cpack installs under a prefix of
# its own).
set(texmf ${CMAKE_INSTALL_PREFIX}/${mxfilters_texmf})
find_program(MKTEXLSR mktexlsr)
if("$ENV{DESTDIR}" STREQUAL "" AND texmf STREQUAL mxfilters_configured_texmf AND MKTEXLSR)
  message(STATUS "Refreshing the TeX file name database: ${texmf}")
  execute_process(COMMAND ${MKTEXLSR} --quiet ${texmf} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(WARNING "mktexlsr ${texmf} failed; run it before pdfLaTeX looks for marlix.sty")
  endif()
endif()
