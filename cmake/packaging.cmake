# Debian package of the installed tree: configure with
# -DCMAKE_INSTALL_PREFIX=/usr, build, then cpack -G DEB in the build
# directory (scripts/package.sh does all three). The programs look for the
# library directory under the prefix they were configured with, so the
# package is made from a tree configured for /usr and installs there.
#
# Under /usr the LaTeX macros are the conffile /etc/mxfilters/mxlatex.ent,
# the entity sets are links to w3c-sgml-lib's files, and the table is
# generated data in /var/lib/mxfilters, never a file of the package: the
# postinst builds it on every configure and when w3c-sgml-lib's sets
# change (a trigger), the postrm removes it. marlix.sty lands in
# /usr/share/texmf, on which Debian's tex-common has a file trigger that
# refreshes TeX's file name database.

set(CPACK_PACKAGE_NAME mxfilters)
set(CPACK_PACKAGE_VENDOR "mxfilters developers")
# No one but the builder stands behind the package, and there is no web
# site: the contact is the bug address, and there is no Homepage.
set(CPACK_PACKAGE_CONTACT "mxfilters developers <${MXFILTERS_BUG_ADDRESS}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "filters for typesetting XML documents with LaTeX")
set(CPACK_PACKAGE_DESCRIPTION
    "Four command-line filters: mxcrent builds a table of LaTeX macros for\n\
Unicode characters from the public character entity sets, mxrplent turns\n\
UTF-8 LaTeX text into ISO 8859-1 LaTeX text with it, refscrub turns\n\
LaTeX-coded bibliography text into XML, and mx2xindy turns XML index\n\
entries into raw index entries for xindy. The LaTeX package marlix.sty\n\
typesets mxrplent's output with pdfLaTeX.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_PACKAGE_RELEASE ${MXFILTERS_DEBIAN_REVISION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends: the entity sets, and (appended by cpack) the shared libraries
# that the packaged programs link.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "w3c-sgml-lib")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Recommends: what typesetting the programs' output needs, from the one
# list that the test set-up installs too.
set(recommends_list ${PROJECT_SOURCE_DIR}/packaging/recommends.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${recommends_list})
file(STRINGS ${recommends_list} recommends REGEX "^[a-z0-9]")
list(JOIN recommends ", " CPACK_DEBIAN_PACKAGE_RECOMMENDS)

# The maintainer scripts and the rest of the control data. The temporary
# files' marker comes from mxcrent's own header.
file(STRINGS ${PROJECT_SOURCE_DIR}/mxcrent/table_output.h marker_line
     REGEX "temp_file_marker = \"")
if(NOT marker_line MATCHES "temp_file_marker = \"([^\"]+)\"")
  message(FATAL_ERROR "mxcrent/table_output.h: no temp_file_marker")
endif()
set(temp_file_marker ${CMAKE_MATCH_1})
set(control_dir ${PROJECT_BINARY_DIR}/packaging/control)
set(control_files "")
foreach(script preinst postinst postrm)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/${script}.in ${control_dir}/${script}
                 @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
                 GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  list(APPEND control_files ${control_dir}/${script})
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/packaging/triggers.in ${control_dir}/triggers @ONLY)
list(APPEND control_files ${control_dir}/triggers)
# Every file installed under /etc is a conffile.
if(MXFILTERS_MACROS_DIR MATCHES "^/etc/")
  file(WRITE ${control_dir}/conffiles "${MXFILTERS_MACROS_DIR}/mxlatex.ent\n")
  list(APPEND control_files ${control_dir}/conffiles)
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${control_files})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# The copyright file and the changelog, where Debian looks for them; the
# README and the examples beside them; the bug address for reportbug.
set(changelog_gz ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz)
set(readme_gz ${PROJECT_BINARY_DIR}/packaging/README.md.gz)
add_custom_command(OUTPUT ${changelog_gz}
  COMMAND gzip -9n -c ${debian_changelog} > ${changelog_gz}
  DEPENDS ${debian_changelog} VERBATIM)
add_custom_command(OUTPUT ${readme_gz}
  COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/README.md > ${readme_gz}
  DEPENDS ${PROJECT_SOURCE_DIR}/README.md VERBATIM)
add_custom_target(package_docs ALL DEPENDS ${changelog_gz} ${readme_gz})
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright ${PROJECT_BINARY_DIR}/packaging/copyright
               @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/copyright ${changelog_gz} ${readme_gz}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/examples/README.md ${PROJECT_SOURCE_DIR}/examples/Makefile
              ${PROJECT_SOURCE_DIR}/examples/article.tex ${PROJECT_SOURCE_DIR}/examples/index.xml
              ${PROJECT_SOURCE_DIR}/examples/references.tex
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
configure_file(${PROJECT_SOURCE_DIR}/packaging/bug-control.in
               ${PROJECT_BINARY_DIR}/packaging/bug-control @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/bug-control
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bug/mxfilters RENAME control)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME mxfilters)

set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack_project.cmake)
set(CPACK_MXFILTERS_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})

include(CPack)
