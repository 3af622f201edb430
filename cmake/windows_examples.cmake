# The example hosts, built against the import library as a host would.
add_executable(minimal_host WIN32 ${CMAKE_SOURCE_DIR}/examples/minimal_host/minimal_host.c)
target_include_directories(minimal_host PRIVATE ${CMAKE_SOURCE_DIR}/include)
target_link_libraries(minimal_host PRIVATE ${MINGW_IMPORT_LIB})
add_dependencies(minimal_host import_libs)
target_link_options(minimal_host PRIVATE -static)

set(TV_VIEWER_SOURCES
  ${CMAKE_SOURCE_DIR}/examples/tv_viewer/tv_viewer.cpp
  ${CMAKE_SOURCE_DIR}/examples/tv_viewer/viewer_devices.cpp)
add_executable(tv_viewer WIN32 ${TV_VIEWER_SOURCES})
target_include_directories(tv_viewer PRIVATE ${CMAKE_SOURCE_DIR}/include)
target_link_libraries(tv_viewer PRIVATE ${MINGW_IMPORT_LIB} user32 gdi32 advapi32 comctl32)
add_dependencies(tv_viewer import_libs RivudazuTestDevices)
target_link_options(tv_viewer PRIVATE -static)

# Prebuilt in the kit, with its test devices: it runs beside Rivudazu.dll
# on a machine without the board (tv_viewer --test-devices).
install(TARGETS tv_viewer RUNTIME DESTINATION ${SDK_X86_BIN})
add_dependencies(sdk_zip tv_viewer)
add_wine_test(tv_viewer_under_xvfb viewer COMMAND ${CMAKE_SOURCE_DIR}/scripts/test-viewer.sh ${CMAKE_BINARY_DIR})
