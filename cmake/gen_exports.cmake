# Turns the export definition into the two lists made from it, so that both
# builds export, and the host harness looks up, the same names from one list:
#   HARNESS_EXPORTS  the exports the host harness of the tests looks up, each
#                    by the decorated name the library exports it under, its
#                    type taken from rivudazu.h (both builds);
#   SIM_EXPORT_TABLE the export table of the Linux build of the library;
#   X64_DEF          the export definition of the 64-bit bridge: the same
#                    functions at the same ordinals under their plain names
#                    (x64 has one calling convention), from which the kit's
#                    x64 import libraries are made.
#   cmake -DDEF=Rivudazu.def -DHARNESS_EXPORTS=harness_exports.h
#         -DSIM_EXPORT_TABLE=sim_export_table.cpp -DX64_DEF=Rivudazu-x64.def -P gen_exports.cmake
file(STRINGS "${DEF}" lines)
set(harness_body "")
set(table_body "")
set(x64_body "")
foreach(line IN LISTS lines)
  if(line MATCHES "^(_([A-Za-z0-9_]+)@([0-9]+)) = [A-Za-z0-9_]+@[0-9]+ @([0-9]+)")
    string(APPEND harness_body "    X(${CMAKE_MATCH_2}, \"${CMAKE_MATCH_1}\", ${CMAKE_MATCH_3}) \\\n")
    string(APPEND table_body "    {\"${CMAKE_MATCH_1}\", ${CMAKE_MATCH_4}, ExportAddress(&${CMAKE_MATCH_2})},\n")
    string(APPEND x64_body "${CMAKE_MATCH_2} @${CMAKE_MATCH_4}\n")
  endif()
endforeach()
if(harness_body STREQUAL "")
  message(FATAL_ERROR "gen_exports: no export found in ${DEF}")
endif()

# Written only when changed, so that a touched .def rebuilds nothing else.
function(write_if_changed path text)
  file(WRITE "${path}.tmp" "${text}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${path}.tmp" "${path}")
  file(REMOVE "${path}.tmp")
endfunction()

write_if_changed("${HARNESS_EXPORTS}"
"// Generated from the export definition; do not edit.
#ifndef RIVUDAZU_HARNESS_EXPORTS_H
#define RIVUDAZU_HARNESS_EXPORTS_H

// X(name in rivudazu.h, decorated name, bytes of arguments the decoration counts)
#define RIVUDAZU_FOR_EACH_EXPORT(X) \\
${harness_body}
#endif  // RIVUDAZU_HARNESS_EXPORTS_H
")

write_if_changed("${SIM_EXPORT_TABLE}"
"// Generated from the export definition; do not edit.
#include \"rivudazu.h\"
#include <sim_control.h>

// The platform hands every export out as FARPROC, whatever its type; the
// host casts it back to the export's own type before calling.
template <class Function> static FARPROC ExportAddress(Function *function) {
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)(void)>(function));
}

extern \"C\" const sim::SimExport SimExportTable[] = {
${table_body}    {nullptr, 0, nullptr},
};
")

write_if_changed("${X64_DEF}"
"; Generated from the export definition; do not edit.
; Exports of the 64-bit Rivudazu.dll: each function of the 32-bit DLL under
; its plain name, at the same ordinal.
LIBRARY Rivudazu.dll
EXPORTS
${x64_body}")
