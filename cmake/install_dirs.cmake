# Where installing puts things. The library directory is also where the
# programs look when MXLIBDIR is unset; the TeX package goes into the TeX
# tree of the same prefix (for /usr/local, TeX's local tree). As with
# GNUInstallDirs, a name without FULL is relative to the prefix, for
# install(); one with FULL is the absolute path, and the programs and
# tests know it by that name.
include(GNUInstallDirs)
set(MXFILTERS_LIBRARY_DIR ${CMAKE_INSTALL_DATADIR}/xml/marlix)
set(MXFILTERS_FULL_LIBRARY_DIR ${CMAKE_INSTALL_FULL_DATADIR}/xml/marlix)
set(MXFILTERS_TEXMF_DIR ${CMAKE_INSTALL_DATADIR}/texmf)
set(MXFILTERS_FULL_TEXMF_DIR ${CMAKE_INSTALL_FULL_DATADIR}/texmf)
