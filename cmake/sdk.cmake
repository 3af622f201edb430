# The host developer's kit: import libraries, a CMake package and an SDK folder.
#
#   cmake --install build/win --prefix DIR   lays out DIR/{bin,lib,include,docs,examples,cmake}
#   cmake --build build/win --target sdk_zip packs that layout as Rivudazu-sdk.zip

set(IMPORT_LIB_DIR ${CMAKE_BINARY_DIR}/lib)
set(MINGW_IMPORT_LIB ${IMPORT_LIB_DIR}/libRivudazu.dll.a)
set(MSVC_IMPORT_LIB ${IMPORT_LIB_DIR}/Rivudazu.lib)
add_custom_command(OUTPUT ${MINGW_IMPORT_LIB} ${MSVC_IMPORT_LIB}
  COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/scripts/make-import-libs.py ${DEF_FILE} ${IMPORT_LIB_DIR}
  DEPENDS ${DEF_FILE} ${CMAKE_SOURCE_DIR}/scripts/make-import-libs.py
  COMMENT "Import libraries of Rivudazu.dll")
add_custom_target(import_libs ALL DEPENDS ${MINGW_IMPORT_LIB} ${MSVC_IMPORT_LIB})

install(TARGETS Rivudazu RUNTIME DESTINATION bin LIBRARY DESTINATION bin)
install(FILES ${MINGW_IMPORT_LIB} ${MSVC_IMPORT_LIB} DESTINATION lib)
install(FILES ${CMAKE_SOURCE_DIR}/include/rivudazu.h DESTINATION include)
install(FILES ${DEF_FILE} DESTINATION lib)
install(FILES ${CMAKE_SOURCE_DIR}/cmake/RivudazuConfig.cmake DESTINATION cmake)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/ DESTINATION docs OPTIONAL)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/ DESTINATION examples)

set(SDK_STAGE ${CMAKE_BINARY_DIR}/sdk-stage/Rivudazu-sdk)
add_custom_target(sdk_zip
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/sdk-stage
  COMMAND ${CMAKE_COMMAND} --install ${CMAKE_BINARY_DIR} --prefix ${SDK_STAGE}
  COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_BINARY_DIR}/sdk-stage
          ${CMAKE_COMMAND} -E tar cf ${CMAKE_BINARY_DIR}/Rivudazu-sdk.zip --format=zip Rivudazu-sdk
  DEPENDS Rivudazu import_libs
  COMMENT "Packing Rivudazu-sdk.zip")

add_test(NAME sdk_host
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/test-sdk.sh ${CMAKE_BINARY_DIR})
set_tests_properties(sdk_host PROPERTIES ENVIRONMENT "RIVUDAZU_WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix")

# The field tool ships beside the DLL (cmake/tools.cmake makes the target).
install(PROGRAMS $<TARGET_FILE:rivudazu-ctl> DESTINATION bin)
