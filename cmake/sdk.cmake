# The host developer's kit: import libraries, a CMake package, a pkg-config file
# and an SDK folder, all carrying the one project version.
#
#   cmake --install build/win --prefix DIR   lays out DIR/{bin,lib,include,docs,examples,cmake}
#   cmake --build build/win --target sdk_zip packs that layout as
#                                            Rivudazu-sdk-<version>-i686.zip

set(IMPORT_LIB_DIR ${CMAKE_BINARY_DIR}/lib)
set(MINGW_IMPORT_LIB ${IMPORT_LIB_DIR}/libRivudazu.dll.a)
set(MSVC_IMPORT_LIB ${IMPORT_LIB_DIR}/Rivudazu.lib)
set(KIT_DEF_FILE ${IMPORT_LIB_DIR}/Rivudazu.def)
add_custom_command(OUTPUT ${MINGW_IMPORT_LIB} ${MSVC_IMPORT_LIB} ${KIT_DEF_FILE}
  COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/scripts/make-import-libs.py ${DEF_FILE} ${IMPORT_LIB_DIR}
  DEPENDS ${DEF_FILE} ${CMAKE_SOURCE_DIR}/scripts/make-import-libs.py
  COMMENT "Import libraries of Rivudazu.dll")
add_custom_target(import_libs ALL DEPENDS ${MINGW_IMPORT_LIB} ${MSVC_IMPORT_LIB} ${KIT_DEF_FILE})

set(GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_SOURCE_DIR}/cmake/RivudazuConfigVersion.cmake.in
  ${GENERATED_DIR}/RivudazuConfigVersion.cmake @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/cmake/rivudazu.pc.in ${GENERATED_DIR}/rivudazu.pc @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/kit/README.txt.in ${GENERATED_DIR}/README.txt @ONLY)

install(TARGETS Rivudazu RUNTIME DESTINATION bin LIBRARY DESTINATION bin)
install(FILES $<TARGET_FILE:Rivudazu>.debug DESTINATION bin)
install(FILES ${MINGW_IMPORT_LIB} ${MSVC_IMPORT_LIB} ${KIT_DEF_FILE} DESTINATION lib)
install(FILES ${GENERATED_DIR}/rivudazu.pc DESTINATION lib/pkgconfig)
install(FILES ${CMAKE_SOURCE_DIR}/include/rivudazu.h DESTINATION include)
install(FILES ${CMAKE_SOURCE_DIR}/cmake/toolchains/i686-w64-mingw32.cmake DESTINATION cmake/toolchains)
install(FILES ${CMAKE_SOURCE_DIR}/cmake/RivudazuConfig.cmake ${GENERATED_DIR}/RivudazuConfigVersion.cmake
  DESTINATION cmake)
install(FILES ${GENERATED_DIR}/README.txt ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/CHANGELOG.md
  DESTINATION .)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/ DESTINATION docs OPTIONAL)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/ DESTINATION examples)

set(SDK_NAME Rivudazu-sdk-${PROJECT_VERSION}-i686)
add_custom_target(sdk_zip
  COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DSDK_NAME=${SDK_NAME} -DOUT_DIR=${CMAKE_BINARY_DIR}
          -P ${CMAKE_SOURCE_DIR}/cmake/pack_sdk.cmake
  DEPENDS Rivudazu import_libs
  COMMENT "Packing ${SDK_NAME}.zip")

add_wine_test(sdk_host sdk COST 40 COMMAND ${CMAKE_SOURCE_DIR}/scripts/test-sdk.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})

# The field tool ships beside the DLL (cmake/tools.cmake makes the target).
install(PROGRAMS $<TARGET_FILE:rivudazu-ctl> DESTINATION bin)

# docs/other-languages.md: the exports' decorated names and the kit's struct
# layouts, as the headers and each compiler family give them.
add_test(NAME ffi_tables COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/scripts/ffi-tables.py
  ${CMAKE_SOURCE_DIR}/docs/other-languages.md ${CMAKE_SOURCE_DIR}/include)
set_tests_properties(ffi_tables PROPERTIES LABELS check)
