# The release: the version comes from project() in the top-level
# CMakeLists.txt; the Debian changelog's first entry must be of that
# version, and gives the Debian revision and the release date that the
# manual pages and marlix.sty carry.
set(debian_changelog ${PROJECT_SOURCE_DIR}/packaging/changelog.Debian)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${debian_changelog})
file(STRINGS ${debian_changelog} changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^mxfilters \\(${PROJECT_VERSION}-([0-9]+)\\) ")
  message(FATAL_ERROR "packaging/changelog.Debian: the first entry is not of version "
                      "${PROJECT_VERSION}: ${changelog_top}")
endif()
set(MXFILTERS_DEBIAN_REVISION ${CMAKE_MATCH_1})

file(STRINGS ${debian_changelog} changelog_trailer REGEX "^ -- " LIMIT_COUNT 1)
if(NOT changelog_trailer MATCHES ", ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "packaging/changelog.Debian: no date in the first entry's trailer: "
                      "${changelog_trailer}")
endif()
set(day ${CMAKE_MATCH_1})
set(year ${CMAKE_MATCH_3})
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months ${CMAKE_MATCH_2} month)
math(EXPR month "${month} + 1" OUTPUT_FORMAT DECIMAL)
foreach(part day month)
  string(LENGTH "${${part}}" length)
  if(length EQUAL 1)
    set(${part} 0${${part}})
  endif()
endforeach()
set(MXFILTERS_RELEASE_DATE ${year}-${month}-${day})
