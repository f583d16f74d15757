# The entity files mxcrent reads, in the order that decides which value
# wins, as data/entity-sets.txt lists them: the one place that order is
# written down. The C++ list, the tests and the library directory in the
# build tree all come from here.
#
# read_entity_sets(FILES_VAR SOURCES_VAR) sets FILES_VAR to the paths in
# the library directory, in order, and SOURCES_VAR to the matching files
# of w3c-sgml-lib ("-" for the project's own files in data/).
get_filename_component(entity_sets_list_file ${CMAKE_CURRENT_LIST_DIR}/../data/entity-sets.txt
                       ABSOLUTE)

function(read_entity_sets files_var sources_var)
  set(list_file ${entity_sets_list_file})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list_file})
  file(STRINGS ${list_file} lines REGEX "^[^#]")
  set(files "")
  set(sources "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
    list(LENGTH fields count)
    list(GET fields 0 path)
    # The paths become C string literals and directory names.
    if(NOT count EQUAL 2 OR NOT path MATCHES "^[a-z0-9][a-z0-9-]*(/[a-z0-9][a-z0-9-]*)*\\.ent$")
      message(FATAL_ERROR "data/entity-sets.txt: not a path and its source: \"${line}\"")
    endif()
    list(GET fields 1 source)
    list(APPEND files ${path})
    list(APPEND sources ${source})
  endforeach()
  set(${files_var} ${files} PARENT_SCOPE)
  set(${sources_var} ${sources} PARENT_SCOPE)
endfunction()
