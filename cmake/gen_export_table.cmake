# Turns the export definition into the export table of the Linux build of the
# library, so that both builds export the same names from the same list.
#   cmake -DDEF=Rivudazu.def -DOUT=sim_export_table.cpp -P gen_export_table.cmake
file(STRINGS "${DEF}" lines)
set(body "")
foreach(line IN LISTS lines)
  if(line MATCHES "^(_([A-Za-z0-9_]+)@[0-9]+) = [A-Za-z0-9_]+@[0-9]+ @([0-9]+)")
    string(APPEND body "    {\"${CMAKE_MATCH_1}\", ${CMAKE_MATCH_3}, ExportAddress(&${CMAKE_MATCH_2})},\n")
  endif()
endforeach()
file(WRITE "${OUT}.tmp"
"// Generated from the export definition; do not edit.
#include \"rivudazu.h\"
#include <sim_control.h>

// The platform hands every export out as FARPROC, whatever its type; the
// host casts it back to the export's own type before calling.
template <class Function> static FARPROC ExportAddress(Function *function) {
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)(void)>(function));
}

extern \"C\" const sim::SimExport SimExportTable[] = {
${body}    {nullptr, 0, nullptr},
};
")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${OUT}.tmp" "${OUT}")
