# Turns the export definition into the list of exports the host harness of
# the tests looks up, so that the harness names each export as the library
# exports it and takes its type from rivudazu.h.
#   cmake -DDEF=Rivudazu.def -DOUT=harness_exports.h -P gen_harness_exports.cmake
file(STRINGS "${DEF}" lines)
set(body "")
foreach(line IN LISTS lines)
  if(line MATCHES "^(_([A-Za-z0-9_]+)@([0-9]+)) = [A-Za-z0-9_]+@[0-9]+ @[0-9]+")
    string(APPEND body "    X(${CMAKE_MATCH_2}, \"${CMAKE_MATCH_1}\", ${CMAKE_MATCH_3}) \\\n")
  endif()
endforeach()
file(WRITE "${OUT}.tmp"
"// Generated from the export definition; do not edit.
#ifndef RIVUDAZU_HARNESS_EXPORTS_H
#define RIVUDAZU_HARNESS_EXPORTS_H

// X(name in rivudazu.h, decorated name, bytes of arguments the decoration counts)
#define RIVUDAZU_FOR_EACH_EXPORT(X) \\
${body}
#endif  // RIVUDAZU_HARNESS_EXPORTS_H
")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${OUT}.tmp" "${OUT}")
