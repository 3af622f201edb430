# The test kit of the Windows build: RivudazuTestDevices.dll, its import
# libraries, its place in the SDK, and the hosts that test it from the SDK.

# --- RivudazuTestDevices.dll: the C interface by plain name (.def), the
# models and the Windows binding inside; the C++ runtime linked in, so that
# it imports system DLLs only
add_library(RivudazuTestDevices SHARED ${TESTDEVICE_SOURCES} ${TESTDEVICE_KIT_WIN_BINDING_SOURCES}
  ${TESTDEVICE_KIT_SOURCES} ${TESTDEVICE_KIT_WIN_SOURCES} ${TESTDEVICE_KIT_DEF})
set_target_properties(RivudazuTestDevices PROPERTIES PREFIX "" OUTPUT_NAME RivudazuTestDevices)
target_include_directories(RivudazuTestDevices PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include)
target_compile_definitions(RivudazuTestDevices PRIVATE RTD_BUILDING_KIT)
target_link_options(RivudazuTestDevices PRIVATE -static)
target_link_libraries(RivudazuTestDevices PRIVATE user32 gdi32 advapi32)
# Shipped without symbols, as Rivudazu.dll is.
add_custom_command(TARGET RivudazuTestDevices POST_BUILD
  COMMAND ${CMAKE_OBJCOPY} --strip-all $<TARGET_FILE:RivudazuTestDevices>
  COMMENT "RivudazuTestDevices.dll: symbols stripped")
# The kit DLL's plug-ins are the test plug-ins: it names them beside itself.
add_dependencies(RivudazuTestDevices testplugin_full testplugin_setonly testplugin_noset)

# --- its import libraries, made from the .def in the output folder with
# relative names (no build path in them)
set(KIT_MINGW_IMPORT_LIB ${IMPORT_LIB_DIR}/libRivudazuTestDevices.dll.a)
set(KIT_MSVC_IMPORT_LIB ${IMPORT_LIB_DIR}/RivudazuTestDevices.lib)
set(KIT_TESTDEVICES_DEF ${IMPORT_LIB_DIR}/RivudazuTestDevices.def)
add_custom_command(OUTPUT ${KIT_MINGW_IMPORT_LIB} ${KIT_MSVC_IMPORT_LIB} ${KIT_TESTDEVICES_DEF}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${IMPORT_LIB_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy ${TESTDEVICE_KIT_DEF} ${KIT_TESTDEVICES_DEF}
  COMMAND i686-w64-mingw32-dlltool -d RivudazuTestDevices.def -D RivudazuTestDevices.dll -l libRivudazuTestDevices.dll.a
  COMMAND lld-link /machine:x86 /def:RivudazuTestDevices.def /out:RivudazuTestDevices.lib
  WORKING_DIRECTORY ${IMPORT_LIB_DIR}
  DEPENDS ${TESTDEVICE_KIT_DEF}
  COMMENT "Import libraries of RivudazuTestDevices.dll")
# The x64 kit (built in build/win64 from the same .def) is imported by the
# plain names too.
set(KIT_X64_IMPORT_LIBS ${IMPORT_LIB_X64_DIR}/libRivudazuTestDevices.dll.a ${IMPORT_LIB_X64_DIR}/RivudazuTestDevices.lib
  ${IMPORT_LIB_X64_DIR}/RivudazuTestDevices.def)
add_custom_command(OUTPUT ${KIT_X64_IMPORT_LIBS}
  COMMAND ${CMAKE_COMMAND} -E copy ${TESTDEVICE_KIT_DEF} ${IMPORT_LIB_X64_DIR}/RivudazuTestDevices.def
  COMMAND x86_64-w64-mingw32-dlltool -d RivudazuTestDevices.def -D RivudazuTestDevices.dll -l libRivudazuTestDevices.dll.a
  COMMAND lld-link /machine:x64 /def:RivudazuTestDevices.def /out:RivudazuTestDevices.lib
  WORKING_DIRECTORY ${IMPORT_LIB_X64_DIR}
  DEPENDS ${TESTDEVICE_KIT_DEF}
  COMMENT "x64 import libraries of RivudazuTestDevices.dll")
add_custom_target(testdevices_import_libs ALL
  DEPENDS ${KIT_MINGW_IMPORT_LIB} ${KIT_MSVC_IMPORT_LIB} ${KIT_TESTDEVICES_DEF} ${KIT_X64_IMPORT_LIBS})

configure_file(${CMAKE_SOURCE_DIR}/cmake/rivudazu-testdevices.pc.in ${GENERATED_DIR}/rivudazu-testdevices.pc @ONLY)
set(SDK_ARCH x64)
configure_file(${CMAKE_SOURCE_DIR}/cmake/rivudazu-testdevices-x64.pc.in ${GENERATED_DIR}/x64/rivudazu-testdevices.pc @ONLY)

# --- in the SDK: the DLL with the test plug-ins beside it, header, import
# libraries, pkg-config file (the CMake package's target is
# Rivudazu::TestDevices)
install(FILES $<TARGET_FILE:RivudazuTestDevices> $<TARGET_FILE:testplugin_full> $<TARGET_FILE:testplugin_setonly>
  $<TARGET_FILE:testplugin_noset> DESTINATION ${SDK_X86_BIN})
install(FILES ${CMAKE_SOURCE_DIR}/include/rivudazu_testdevices.h DESTINATION include)
install(FILES ${KIT_MINGW_IMPORT_LIB} ${KIT_MSVC_IMPORT_LIB} ${KIT_TESTDEVICES_DEF} DESTINATION ${SDK_X86_LIB})
install(FILES ${GENERATED_DIR}/rivudazu-testdevices.pc DESTINATION ${SDK_X86_LIB}/pkgconfig)
add_dependencies(sdk_zip RivudazuTestDevices testdevices_import_libs)
# The x64 kit, built apart (build/win64) beside the bridge; the SDK carries
# it once it has been.
set(RIVUDAZU_TESTDEVICES_X64_DLL ${builds_dir}/win64/bin/RivudazuTestDevices.dll CACHE FILEPATH
  "The 64-bit RivudazuTestDevices.dll the kit installs in bin/x64 (skipped while it is not built)")
install(FILES ${RIVUDAZU_TESTDEVICES_X64_DLL} DESTINATION ${SDK_X64_BIN} OPTIONAL)
install(FILES ${KIT_X64_IMPORT_LIBS} DESTINATION ${SDK_X64_LIB})
install(FILES ${GENERATED_DIR}/x64/rivudazu-testdevices.pc DESTINATION ${SDK_X64_LIB}/pkgconfig)

# --- checks
add_test(NAME testdevices_export_table
  COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/scripts/check-testdevices-dll.py $<TARGET_FILE:RivudazuTestDevices>
          ${TESTDEVICE_KIT_DEF} ${CMAKE_SOURCE_DIR}/include/rivudazu_testdevices.h)
set_tests_properties(testdevices_export_table PROPERTIES LABELS check)
# Hosts built from the installed SDK alone and run under Wine: misuse of
# RtdInstall, the trace record, the example host test (examples/host_test), the
# C++ host of docs/building-on-linux.md (examples/cpp_host) and the TV viewer.
foreach(part install_misuse trace_record example cpp_host viewer)
  add_wine_test(kit_host_${part} kit COMMAND ${CMAKE_SOURCE_DIR}/scripts/test-kit-hosts.sh ${CMAKE_BINARY_DIR} ${part}
    TIMEOUT 300)
endforeach()
# The first three built for x64 too and run through the bridge and the x64
# kit (the first two beside the x86 build), in a 64-bit Windows alone;
# skipped (exit 77) while the kit carries no bridge.
foreach(part install_misuse trace_record example)
  add_test(NAME kit_host_${part}64
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/test-kit-hosts.sh ${CMAKE_BINARY_DIR} ${part}64)
  set_tests_properties(kit_host_${part}64 PROPERTIES
    ENVIRONMENT "RIVUDAZU_WINEARCH=win64;RIVUDAZU_WINEPREFIX=${CMAKE_BINARY_DIR}/wine/kit_host_${part}64"
    LABELS "wow64;kit" SKIP_RETURN_CODE 77 TIMEOUT 300)
endforeach()
# A test program that dies between RtdConfigure and the restore, as one that
# crashes does, for the tests of the configuration backup (the suite's and
# the tool's).
add_executable(kit_configure_and_die ${CMAKE_SOURCE_DIR}/testdevices/kit/tests/configure_and_die.c)
target_link_libraries(kit_configure_and_die PRIVATE RivudazuTestDevices)
target_include_directories(kit_configure_and_die PRIVATE ${CMAKE_SOURCE_DIR}/include)
target_link_options(kit_configure_and_die PRIVATE -static)
add_dependencies(rivudazu_tests kit_configure_and_die)
