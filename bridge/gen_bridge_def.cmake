# The export definition of the 64-bit bridge DLL, made from Rivudazu.def:
# the same exports at the same ordinals, under their plain names (x64 has one
# calling convention, so nothing decorates them).
#   cmake -DDEF=Rivudazu.def -DOUT=bridge.def -P gen_bridge_def.cmake
file(STRINGS "${DEF}" lines)
set(body "")
foreach(line IN LISTS lines)
  if(line MATCHES "^_([A-Za-z0-9_]+)@[0-9]+ = [A-Za-z0-9_]+@[0-9]+ @([0-9]+)")
    string(APPEND body "    ${CMAKE_MATCH_1} @${CMAKE_MATCH_2}\n")
  endif()
endforeach()
if(body STREQUAL "")
  message(FATAL_ERROR "gen_bridge_def: no export found in ${DEF}")
endif()
# The x64 test kit's private entry (kit_entry.h): by ordinal alone, so that
# the name table, and the hints of the import libraries, are the 25 exports'.
string(APPEND body "    RivudazuBridgeKitCall @64 NONAME\n")
file(WRITE "${OUT}.tmp" "; Generated from Rivudazu.def; do not edit.\nLIBRARY Rivudazu.dll\nEXPORTS\n${body}")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${OUT}.tmp" "${OUT}")
file(REMOVE "${OUT}.tmp")
