# Debian package of the installed tree: configure with
# -DCMAKE_INSTALL_PREFIX=/usr, build, then cpack -G DEB in the build
# directory (scripts/package.sh does all three). The programs look for the
# library directory under the prefix they were configured with, so the
# package is made from a tree configured for /usr and installs there.
#
# marlix.sty lands in /usr/share/texmf, on which Debian's tex-common has a
# file trigger: installing or removing the package refreshes the TeX file
# name database there, with no maintainer script of ours.

set(CPACK_PACKAGE_NAME mxfilters)
set(CPACK_PACKAGE_VENDOR "mxfilters developers")
set(CPACK_PACKAGE_CONTACT "mxfilters developers <mxfilters@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "filters for typesetting XML documents with LaTeX")
set(CPACK_PACKAGE_DESCRIPTION
    "Four command-line filters: mxcrent builds a table of LaTeX macros for\n\
Unicode characters from the public character entity sets, mxrplent turns\n\
UTF-8 LaTeX text into ISO 8859-1 LaTeX text with it, refscrub turns\n\
LaTeX-coded bibliography text into XML, and mx2xindy turns XML index\n\
entries into raw index entries for xindy.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The Debian revision comes from the changelog, whose first entry must be
# of this version.
set(debian_changelog ${PROJECT_SOURCE_DIR}/packaging/changelog.Debian)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${debian_changelog})
file(STRINGS ${debian_changelog} changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^mxfilters \\(${PROJECT_VERSION}-([0-9]+)\\) ")
  message(FATAL_ERROR "packaging/changelog.Debian: the first entry is not of version "
                      "${PROJECT_VERSION}: ${changelog_top}")
endif()
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CMAKE_MATCH_1})

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends: from the shared libraries that the packaged programs link.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS
    "texlive-latex-base, texlive-latex-recommended, texlive-fonts-recommended, \
texlive-science, texlive-lang-greek, texlive-lang-cyrillic, xindy")

configure_file(${PROJECT_SOURCE_DIR}/packaging/postrm.in ${PROJECT_BINARY_DIR}/packaging/postrm
               @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
               GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/packaging/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# The copyright file and the changelog, where Debian looks for them.
set(changelog_gz ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz)
add_custom_command(OUTPUT ${changelog_gz}
  COMMAND gzip -9n -c ${debian_changelog} > ${changelog_gz}
  DEPENDS ${debian_changelog} VERBATIM)
add_custom_target(debian_changelog ALL DEPENDS ${changelog_gz})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${changelog_gz}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME mxfilters)

set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack_project.cmake)
set(CPACK_MXFILTERS_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})

include(CPack)
