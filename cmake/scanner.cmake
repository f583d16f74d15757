# add_scanner(TARGET RULES_FILE): a program made of one flex scanner on
# the scanner runtime, linked with libfl. Scanners here bring their own
# fatal-error hook, which leaves flex's own unused.
function(add_scanner target rules)
  flex_target(${target}_scanner ${rules} ${CMAKE_CURRENT_BINARY_DIR}/${target}.cc)
  add_executable(${target} ${FLEX_${target}_scanner_OUTPUTS})
  target_link_libraries(${target} PRIVATE mxscanner ${FLEX_LIBRARIES})
  # The runtime's few strings would otherwise bring in the whole shared
  # C++ library, which doubles the memory of a run.
  target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  set_source_files_properties(${FLEX_${target}_scanner_OUTPUTS} PROPERTIES
    COMPILE_OPTIONS "-Wno-unused-function")
endfunction()

# add_reference_scanner(TARGET RULES_TEXT): the same from rules given as
# text (a rule file rewritten for a test), written out only when it changes.
function(add_reference_scanner target text)
  set(rules ${CMAKE_CURRENT_BINARY_DIR}/${target}.l)
  file(WRITE ${rules}.new "${text}")
  configure_file(${rules}.new ${rules} COPYONLY)
  add_scanner(${target} ${rules})
endfunction()
