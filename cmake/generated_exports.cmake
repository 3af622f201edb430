# What the build makes from the export definition (cmake/gen_exports.cmake),
# in one step for the whole build tree:
#   HARNESS_EXPORTS   generated/harness_exports.h, the host harness's list of exports;
#   SIM_EXPORT_TABLE  generated/sim_export_table.cpp, the Linux build's export table;
#   X64_DEF           generated/Rivudazu-x64.def, the 64-bit bridge's exports (plain names);
# and the target generated_exports, which every target that compiles either
# depends on (directly or through the host harness).
# SOURCE_ROOT is the top of the tree.
include_guard(GLOBAL)
set(GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
set(HARNESS_EXPORTS ${GENERATED_DIR}/harness_exports.h)
set(SIM_EXPORT_TABLE ${GENERATED_DIR}/sim_export_table.cpp)
set(X64_DEF ${GENERATED_DIR}/Rivudazu-x64.def)
add_custom_command(OUTPUT ${HARNESS_EXPORTS} ${SIM_EXPORT_TABLE} ${X64_DEF}
  COMMAND ${CMAKE_COMMAND} -DDEF=${SOURCE_ROOT}/Rivudazu.def -DHARNESS_EXPORTS=${HARNESS_EXPORTS}
    -DSIM_EXPORT_TABLE=${SIM_EXPORT_TABLE} -DX64_DEF=${X64_DEF} -P ${SOURCE_ROOT}/cmake/gen_exports.cmake
  DEPENDS ${SOURCE_ROOT}/Rivudazu.def ${SOURCE_ROOT}/cmake/gen_exports.cmake
  COMMENT "Export lists from Rivudazu.def")
add_custom_target(generated_exports DEPENDS ${HARNESS_EXPORTS} ${SIM_EXPORT_TABLE} ${X64_DEF})
