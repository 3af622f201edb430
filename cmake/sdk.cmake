# The host developer's kit: import libraries, a CMake package, pkg-config
# files and an SDK folder, all carrying the one project version.  32-bit
# (x86) and 64-bit (x64) hosts' files lie side by side, one folder each under
# bin/ and lib/, with one include/:
#   bin/x86  the 32-bit Rivudazu.dll and everything else that is 32-bit (the
#            bridge's surrogate, the test kit, the tools, the viewer)
#   bin/x64  the 64-bit bridge Rivudazu.dll (RIVUDAZU_BRIDGE_DLL, when built)
#   lib/x86, lib/x64  each side's import libraries, .def and pkgconfig/
#
#   cmake --install build/win --prefix DIR   lays out DIR/{bin,lib,include,docs,examples,cmake}
#   cmake --build build/win --target sdk_zip packs that layout as
#                                            Rivudazu-sdk-<version>-windows.zip
set(SDK_X86_BIN bin/x86)
set(SDK_X64_BIN bin/x64)
set(SDK_X86_LIB lib/x86)
set(SDK_X64_LIB lib/x64)

# Each side's import libraries and .def, in the build tree as in the kit:
# x86 from Rivudazu.def, x64 from its plain-name twin (cmake/gen_exports.cmake).
include(${CMAKE_SOURCE_DIR}/cmake/generated_exports.cmake)
set(IMPORT_LIB_DIR ${CMAKE_BINARY_DIR}/${SDK_X86_LIB})
set(MINGW_IMPORT_LIB ${IMPORT_LIB_DIR}/libRivudazu.dll.a)
set(MSVC_IMPORT_LIB ${IMPORT_LIB_DIR}/Rivudazu.lib)
set(KIT_DEF_FILE ${IMPORT_LIB_DIR}/Rivudazu.def)
file(MAKE_DIRECTORY ${IMPORT_LIB_DIR}) # the test kit's libraries are made in it too
set(IMPORT_LIB_X64_DIR ${CMAKE_BINARY_DIR}/${SDK_X64_LIB})
# Made now: the test kit's x64 libraries are made in it as their working
# directory, which must exist before any command of theirs runs.
file(MAKE_DIRECTORY ${IMPORT_LIB_X64_DIR})
set(X64_IMPORT_LIBS ${IMPORT_LIB_X64_DIR}/libRivudazu.dll.a ${IMPORT_LIB_X64_DIR}/Rivudazu.lib
  ${IMPORT_LIB_X64_DIR}/Rivudazu.def)
add_custom_command(OUTPUT ${MINGW_IMPORT_LIB} ${MSVC_IMPORT_LIB} ${KIT_DEF_FILE}
  COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/scripts/make-import-libs.py x86 ${DEF_FILE} ${IMPORT_LIB_DIR}
  DEPENDS ${DEF_FILE} ${CMAKE_SOURCE_DIR}/scripts/make-import-libs.py
  COMMENT "Import libraries of Rivudazu.dll")
add_custom_command(OUTPUT ${X64_IMPORT_LIBS}
  COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/scripts/make-import-libs.py x64 ${X64_DEF} ${IMPORT_LIB_X64_DIR}
  DEPENDS ${X64_DEF} ${CMAKE_SOURCE_DIR}/scripts/make-import-libs.py
  COMMENT "Import libraries of the 64-bit Rivudazu.dll")
add_custom_target(import_libs ALL DEPENDS ${MINGW_IMPORT_LIB} ${MSVC_IMPORT_LIB} ${KIT_DEF_FILE} ${X64_IMPORT_LIBS})
add_dependencies(import_libs generated_exports)

set(GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_SOURCE_DIR}/cmake/RivudazuConfigVersion.cmake.in
  ${GENERATED_DIR}/RivudazuConfigVersion.cmake @ONLY)
foreach(SDK_ARCH x86 x64)
  if(SDK_ARCH STREQUAL x86)
    set(RIVUDAZU_PC_HOSTS 32-bit)
    set(RIVUDAZU_PC_DLL "Rivudazu.dll, 32-bit Windows")
  else()
    set(RIVUDAZU_PC_HOSTS 64-bit)
    set(RIVUDAZU_PC_DLL "the 64-bit Rivudazu.dll, for 64-bit hosts")
  endif()
  configure_file(${CMAKE_SOURCE_DIR}/cmake/rivudazu.pc.in ${GENERATED_DIR}/${SDK_ARCH}/rivudazu.pc @ONLY)
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/kit/README.txt.in ${GENERATED_DIR}/README.txt @ONLY)

install(TARGETS Rivudazu RUNTIME DESTINATION ${SDK_X86_BIN} LIBRARY DESTINATION ${SDK_X86_BIN})
install(FILES $<TARGET_FILE:Rivudazu>.debug DESTINATION ${SDK_X86_BIN})
install(FILES ${MINGW_IMPORT_LIB} ${MSVC_IMPORT_LIB} ${KIT_DEF_FILE} DESTINATION ${SDK_X86_LIB})
install(FILES ${X64_IMPORT_LIBS} DESTINATION ${SDK_X64_LIB})
install(FILES ${GENERATED_DIR}/x86/rivudazu.pc DESTINATION ${SDK_X86_LIB}/pkgconfig)
install(FILES ${GENERATED_DIR}/x64/rivudazu.pc DESTINATION ${SDK_X64_LIB}/pkgconfig)
# The 64-bit bridge is built apart (build/win64); the kit carries it once it
# has been.
get_filename_component(builds_dir ${CMAKE_BINARY_DIR} DIRECTORY)
set(RIVUDAZU_BRIDGE_DLL ${builds_dir}/win64/bin/Rivudazu.dll CACHE FILEPATH
  "The 64-bit bridge Rivudazu.dll the kit installs as bin/x64/Rivudazu.dll (skipped while it is not built)")
install(FILES ${RIVUDAZU_BRIDGE_DLL} DESTINATION ${SDK_X64_BIN} OPTIONAL)
install(FILES ${CMAKE_SOURCE_DIR}/include/rivudazu.h DESTINATION include)
install(FILES ${CMAKE_SOURCE_DIR}/cmake/toolchains/i686-w64-mingw32.cmake
  ${CMAKE_SOURCE_DIR}/cmake/toolchains/x86_64-w64-mingw32.cmake DESTINATION cmake/toolchains)
install(FILES ${CMAKE_SOURCE_DIR}/cmake/RivudazuConfig.cmake ${GENERATED_DIR}/RivudazuConfigVersion.cmake
  DESTINATION cmake)
install(FILES ${GENERATED_DIR}/README.txt ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/CHANGELOG.md
  DESTINATION .)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/ DESTINATION docs OPTIONAL)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/ DESTINATION examples)

set(SDK_NAME Rivudazu-sdk-${PROJECT_VERSION}-windows)
add_custom_target(sdk_zip
  COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DSDK_NAME=${SDK_NAME} -DOUT_DIR=${CMAKE_BINARY_DIR}
          -P ${CMAKE_SOURCE_DIR}/cmake/pack_sdk.cmake
  DEPENDS Rivudazu import_libs
  COMMENT "Packing ${SDK_NAME}.zip")

add_wine_test(sdk_host sdk COST 40 COMMAND ${CMAKE_SOURCE_DIR}/scripts/test-sdk.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
# The kit's x64 side: 64-bit hosts, run under Wine's 64-bit loader, so in a
# 64-bit Windows alone; skipped (exit 77), after building and checking the
# hosts, while the kit carries no bridge.
add_test(NAME sdk_host64
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/test-sdk.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION} x64)
set_tests_properties(sdk_host64 PROPERTIES
  ENVIRONMENT "RIVUDAZU_WINEARCH=win64;RIVUDAZU_WINEPREFIX=${CMAKE_BINARY_DIR}/wine/sdk_host64"
  LABELS "wow64;sdk" SKIP_RETURN_CODE 77 COST 30)

# The field tool ships beside the DLL (cmake/tools.cmake makes the target).
install(PROGRAMS $<TARGET_FILE:rivudazu-ctl> DESTINATION ${SDK_X86_BIN})
install(FILES $<TARGET_FILE:RivudazuRunAgent> DESTINATION ${SDK_X86_BIN})

# docs/other-languages.md: the exports' decorated names and the kit's struct
# layouts, as the headers and each compiler family give them.
add_test(NAME ffi_tables COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/scripts/ffi-tables.py
  ${CMAKE_SOURCE_DIR}/docs/other-languages.md ${CMAKE_SOURCE_DIR}/include)
set_tests_properties(ffi_tables PROPERTIES LABELS check)
