# The field tool, rivudazu-ctl.exe: loads Rivudazu.dll at run time beside
# itself, and compiles the library's configuration rules so that it reads
# the configuration by the very same rules, and the kit's configuration
# backup, which it puts back as the kit does.  For --test-devices it loads the
# kit's RivudazuTestDevices.dll beside it at run time, as a host's test
# program does.

set(CTL_DIR ${CMAKE_SOURCE_DIR}/tools/rivudazu-ctl)
set(CTL_SOURCES
  ${CTL_DIR}/agent_injection.cpp
  ${CTL_DIR}/backup_command.cpp
  ${CTL_DIR}/buffer_trace.cpp
  ${CTL_DIR}/check_all.cpp
  ${CTL_DIR}/check_command.cpp
  ${CTL_DIR}/command_line.cpp
  ${CTL_DIR}/config_command.cpp
  ${CTL_DIR}/config_findings.cpp
  ${CTL_DIR}/config_values.cpp
  ${CTL_DIR}/controls_command.cpp
  ${CTL_DIR}/debuggee_trace.cpp
  ${CTL_DIR}/drivers_command.cpp
  ${CTL_DIR}/json_writer.cpp
  ${CTL_DIR}/kit_requests.cpp
  ${CTL_DIR}/library_session.cpp
  ${CTL_DIR}/main.cpp
  ${CTL_DIR}/pe_imports.cpp
  ${CTL_DIR}/plugin_load_failure.cpp
  ${CTL_DIR}/plugin_path.cpp
  ${CTL_DIR}/program_bitness.cpp
  ${CTL_DIR}/registry_views.cpp
  ${CTL_DIR}/report_text.cpp
  ${CTL_DIR}/result_command.cpp
  ${CTL_DIR}/run_command.cpp
  ${CTL_DIR}/set_command.cpp
  ${CTL_DIR}/test_devices.cpp
  ${CTL_DIR}/trace_lines.cpp
  ${CTL_DIR}/tune_command.cpp)
add_executable(rivudazu-ctl ${CTL_SOURCES} ${CMAKE_SOURCE_DIR}/core/config_rules.cpp
  ${CMAKE_SOURCE_DIR}/testdevices/kit/config_backup.cpp)
# The export list is the one the build makes from the export definition.
target_include_directories(rivudazu-ctl PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include
  ${GENERATED_DIR})
target_compile_definitions(rivudazu-ctl PRIVATE RIVUDAZU_CTL_VERSION="${PROJECT_VERSION}")
target_link_libraries(rivudazu-ctl PRIVATE user32 gdi32 advapi32 avicap32 version)
target_link_options(rivudazu-ctl PRIVATE -static)
add_dependencies(rivudazu-ctl Rivudazu RivudazuTestDevices RivudazuRunAgent generated_exports)

# The agent "run" loads into a host beside the kit: it imports the kit, and
# reads the requests as the tool does.
add_library(RivudazuRunAgent SHARED ${CTL_DIR}/run_agent.cpp ${CTL_DIR}/kit_requests.cpp
  ${CMAKE_SOURCE_DIR}/testdevices/windows/load_notification.cpp)
set_target_properties(RivudazuRunAgent PROPERTIES PREFIX "" OUTPUT_NAME RivudazuRunAgent)
target_include_directories(RivudazuRunAgent PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include)
target_link_libraries(RivudazuRunAgent PRIVATE ${KIT_MINGW_IMPORT_LIB})
target_link_options(RivudazuRunAgent PRIVATE -static)
add_dependencies(RivudazuRunAgent testdevices_import_libs)

# Hosts that know nothing of the kit, for the tests of "run" and "trace":
# one linked with the import library, one that loads the DLL itself.
foreach(host ctl_test_host ctl_test_host_runtime)
  add_executable(${host} ${CMAKE_SOURCE_DIR}/tools/tests/test_host.c)
  target_include_directories(${host} PRIVATE ${CMAKE_SOURCE_DIR}/include)
  target_link_options(${host} PRIVATE -static)
endforeach()
target_link_libraries(ctl_test_host PRIVATE ${MINGW_IMPORT_LIB})
add_dependencies(ctl_test_host import_libs)
target_compile_definitions(ctl_test_host_runtime PRIVATE TEST_HOST_LOADS_AT_RUN_TIME)
add_dependencies(rivudazu-ctl ctl_test_host ctl_test_host_runtime)

add_wine_test(rivudazu_ctl tool COST 50
  COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tools/tests/test_rivudazu_ctl.py ${CMAKE_BINARY_DIR}/bin)
# Every transcript of docs/tools.md run and compared (--write puts them in);
# the page is made in a WoW64 prefix.
add_test(NAME doc_transcripts COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tools/tests/doc_transcripts.py
  ${CMAKE_BINARY_DIR}/bin)
set_tests_properties(doc_transcripts PROPERTIES COST 20 LABELS "wow64;tool"
  ENVIRONMENT "RIVUDAZU_WINEARCH=win64;RIVUDAZU_WINEPREFIX=${CMAKE_BINARY_DIR}/wine/doc_transcripts")
# The kit's zip installs the tool too.
add_dependencies(sdk_zip rivudazu-ctl RivudazuRunAgent)

# The tests' fixture: a plug-in that needs a DLL which lies nowhere the
# loader looks (the tests copy the plug-in alone).
add_library(ctl_fixture_missing_dep SHARED ${CMAKE_SOURCE_DIR}/tools/tests/fixtures/missing_dep.c)
add_library(ctl_fixture_plugin_needs_dep SHARED ${CMAKE_SOURCE_DIR}/tools/tests/fixtures/plugin_needs_dep.c)
target_link_libraries(ctl_fixture_plugin_needs_dep PRIVATE ctl_fixture_missing_dep)
set_target_properties(ctl_fixture_missing_dep ctl_fixture_plugin_needs_dep PROPERTIES PREFIX "")
add_dependencies(rivudazu-ctl ctl_fixture_plugin_needs_dep)

# A 64-bit program for the tests of "trace" of one (read from the system's
# debug output buffer): built here with the 64-bit compiler, so that the
# tests need nothing of build/win64.
set(CTL_TRACE64_PROGRAM ${CMAKE_BINARY_DIR}/bin/ctl_trace64_program.exe)
add_custom_command(OUTPUT ${CTL_TRACE64_PROGRAM}
  COMMAND x86_64-w64-mingw32-gcc -O2 -Wall -Werror -static -o ${CTL_TRACE64_PROGRAM}
    ${CMAKE_SOURCE_DIR}/tools/tests/trace64_program.c
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/tests/trace64_program.c
  COMMENT "The 64-bit test program of trace")
add_custom_target(ctl_trace64_program ALL DEPENDS ${CTL_TRACE64_PROGRAM})
add_dependencies(rivudazu-ctl ctl_trace64_program)
