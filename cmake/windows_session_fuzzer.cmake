# The session fuzzer on the real Rivudazu.dll under Wine: the sim's session
# plan (tests/fuzz/session_*) with the Windows harness, the test devices in
# front of the DLL and its platform calls failed through its imports.
set(SESSION_FUZZER_DIR ${CMAKE_SOURCE_DIR}/tests/fuzz)
add_executable(session_fuzzer
  ${SESSION_FUZZER_DIR}/session_fuzzer.cpp
  ${SESSION_FUZZER_DIR}/session_platform_windows.cpp
  ${SESSION_FUZZER_DIR}/session_results.cpp
  ${SESSION_FUZZER_DIR}/session_runner.cpp
  ${SESSION_FUZZER_DIR}/session_steps.cpp)
target_link_libraries(session_fuzzer PRIVATE host_harness user32 gdi32 advapi32 avicap32 ntdll)
target_link_options(session_fuzzer PRIVATE -static)
add_dependencies(session_fuzzer Rivudazu testplugin_full testplugin_setonly testplugin_noset)
# The plug-in DLLs call back into the program's exports.
set_target_properties(session_fuzzer PROPERTIES ENABLE_EXPORTS ON)

# About 6000 steps: some 15 to 30 seconds of Wine.
add_wine_test(wine_session_fuzzer_bounded fuzz TIMEOUT 300 COST 25
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-run.sh $<TARGET_FILE:session_fuzzer> --seed 1 --seeds 4 --steps 1500)
