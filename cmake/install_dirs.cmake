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

# The LaTeX macros are the file that users edit, and the table is built
# from them. Under the system's own prefix /usr they are configuration and
# generated data, in /etc and /var/lib, as GNUInstallDirs puts SYSCONFDIR
# and LOCALSTATEDIR there; the package's maintainer scripts rebuild the
# table. Under any other prefix all three stay one directory. A
# distributor may set either with -D.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(MXFILTERS_SYSTEM_LAYOUT ON)
  set(macros_dir ${CMAKE_INSTALL_FULL_SYSCONFDIR}/mxfilters)
  set(table_dir ${CMAKE_INSTALL_FULL_LOCALSTATEDIR}/lib/mxfilters)
else()
  set(MXFILTERS_SYSTEM_LAYOUT OFF)
  set(macros_dir ${MXFILTERS_FULL_LIBRARY_DIR})
  set(table_dir ${MXFILTERS_FULL_LIBRARY_DIR})
endif()
if(NOT DEFINED MXFILTERS_MACROS_DIR)
  set(MXFILTERS_MACROS_DIR ${macros_dir})
endif()
if(NOT DEFINED MXFILTERS_TABLE_DIR)
  set(MXFILTERS_TABLE_DIR ${table_dir})
endif()
