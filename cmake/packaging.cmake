# Debian package of the installed tree: cpack -G DEB in the build directory.
#
# The package installs under /usr/local, because that is where the programs
# look for their library directory when MXLIBDIR is unset
# (/usr/local/share/xml/marlix); the manual pages land in
# /usr/local/share/man, which man searches by default.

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
set(CPACK_PACKAGING_INSTALL_PREFIX /usr/local)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The programs link the C and C++ run-time libraries and flex's libfl. The
# library directory holds copies of the public entity sets, so it needs no
# package at run time (the package test fails on a link into another package).
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libc6 (>= 2.34), libgcc-s1 (>= 3.0), libstdc++6 (>= 12), libfl2 (>= 2.6)")
# A build with the sanitizers links their run-time libraries too.
if(SANITIZE)
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libasan8, libubsan1")
endif()
set(CPACK_DEBIAN_PACKAGE_SUGGESTS
    "texlive-latex-recommended, texlive-fonts-recommended, xindy, libxml2-utils")

include(CPack)
