# add_wine_test(NAME KIND COMMAND ... [WORKING_DIRECTORY DIR] [TIMEOUT SECONDS] [COST SECONDS])
#
# A test that runs under Wine, registered twice: NAME in a 32-bit Windows
# (label win32) and NAME_wow64 in a 64-bit one, where the 32-bit programs run
# under WoW64 as on every current Windows (label wow64); both also carry the
# label KIND.  Each test has a Wine prefix of its own, build/win/wine/<test>
# (scripts/wine-run.sh makes it on first use with the architecture asked for),
# so that no two tests share a registry, a "SYSTEM.INI" or a wineserver and
# ctest -j can run them side by side.  A script that needs more prefixes names
# them after its own (<prefix>-<what>).  COST, about the seconds a test takes,
# lets ctest -j start the long ones first before it has timed them itself.
function(add_wine_test name kind)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "WORKING_DIRECTORY;TIMEOUT;COST" "COMMAND")
  if(NOT arg_WORKING_DIRECTORY)
    set(arg_WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  endif()
  foreach(arch win32 win64)
    if(arch STREQUAL win32)
      set(test ${name})
      set(arch_label win32)
    else()
      set(test ${name}_wow64)
      set(arch_label wow64)
    endif()
    add_test(NAME ${test} COMMAND ${arg_COMMAND} WORKING_DIRECTORY ${arg_WORKING_DIRECTORY})
    set_tests_properties(${test} PROPERTIES
      ENVIRONMENT "RIVUDAZU_WINEARCH=${arch};RIVUDAZU_WINEPREFIX=${CMAKE_BINARY_DIR}/wine/${test}"
      LABELS "${arch_label};${kind}")
    if(arg_TIMEOUT)
      set_tests_properties(${test} PROPERTIES TIMEOUT ${arg_TIMEOUT})
    endif()
    if(arg_COST)
      set_tests_properties(${test} PROPERTIES COST ${arg_COST})
    endif()
  endforeach()
endfunction()
