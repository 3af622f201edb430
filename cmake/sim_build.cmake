# The Linux build: the library as a loadable module of our simulated Windows.

option(RIVUDAZU_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" ON)
if(RIVUDAZU_SANITIZE)
  set(SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${SANITIZER_FLAGS})
  add_link_options(${SANITIZER_FLAGS})
endif()
add_compile_options(-g)
# rivudazu.h takes its Windows types from the simulated platform here.
add_compile_definitions(RIVUDAZU_SIMULATED_WINDOWS)

# --- the simulated platform, the library as its module, the test devices and
# the host harness (harness/): what the suite, the demo host and the session
# fuzzer do as a host
include(${CMAKE_SOURCE_DIR}/cmake/simulated_stack.cmake)
add_simulated_stack()
find_package(GTest REQUIRED)

# --- the test kit's C interface (RivudazuTestDevices.dll on Windows), here a
# static library over the same models
add_library(testdevices_kit STATIC ${TESTDEVICE_KIT_SOURCES} ${TESTDEVICE_KIT_SIM_SOURCES})
target_link_libraries(testdevices_kit PUBLIC testdevices)

# The sim's own tests and the kit's run in the same suite.
set(SIM_TEST_SOURCES
  ${CMAKE_SOURCE_DIR}/sim/tests/test_sim_system.cpp
  ${CMAKE_SOURCE_DIR}/sim/tests/test_sim_windows.cpp)
set(KIT_TEST_SOURCES ${CMAKE_SOURCE_DIR}/testdevices/kit/tests/test_kit_install.cpp)
add_executable(rivudazu_tests ${TEST_SOURCES} ${SIM_TEST_SOURCES} ${KIT_TEST_SOURCES})
target_link_libraries(rivudazu_tests PRIVATE host_harness testdevices_kit GTest::gtest GTest::gtest_main)
add_test(NAME sim_suite COMMAND rivudazu_tests --gtest_color=no)
set_tests_properties(sim_suite PROPERTIES LABELS suite ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0")

# The library's layers, and the host side kept from its state (HACKING.md).
add_test(NAME layers COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/scripts/check-layers.py ${CMAKE_SOURCE_DIR})
set_tests_properties(layers PROPERTIES LABELS check)

# --- the demo host
find_package(PNG REQUIRED)
set(DEMO_HOST_DIR ${CMAKE_SOURCE_DIR}/examples/demo_host)
set(DEMO_SOURCES
  ${DEMO_HOST_DIR}/demo_host.cpp
  ${DEMO_HOST_DIR}/host_picture.cpp
  ${DEMO_HOST_DIR}/png_file.cpp
  ${DEMO_HOST_DIR}/session_script.cpp)
# The demo host acts as a host the way the tests do: it shares their harness.
# Its pictures come from the kit's interface.
add_executable(demo_host ${DEMO_SOURCES})
target_link_libraries(demo_host PRIVATE host_harness testdevices_kit PNG::PNG)

# --- a small library file that the sim's own tests load (sim/tests)
add_library(sim_test_module MODULE ${CMAKE_SOURCE_DIR}/sim/tests/module/sim_test_module.cpp)
set_target_properties(sim_test_module PROPERTIES PREFIX "" SUFFIX ".so")
target_include_directories(sim_test_module PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(sim_test_module PRIVATE sim)
# Never unmapped by dlclose, so that a fresh load must come from a fresh copy.
target_link_options(sim_test_module PRIVATE -Wl,--version-script=${CMAKE_SOURCE_DIR}/cmake/sim_module.map -Wl,--no-undefined -Wl,-z,nodelete)
add_dependencies(rivudazu_tests sim_test_module)
target_compile_definitions(rivudazu_tests PRIVATE SIM_TEST_MODULE_PATH="$<TARGET_FILE:sim_test_module>")

# --- the demo host's sessions: each route and device behaviour once, each
# with the bring-up result it must print (and under the sanitizers)
function(add_demo_session name expected)
  add_test(NAME demo_host_${name} COMMAND demo_host --png-dir ${CMAKE_BINARY_DIR} ${ARGN})
  set_tests_properties(demo_host_${name} PROPERTIES LABELS demo
    PASS_REGULAR_EXPRESSION "InitKeloVideo\\(hostWindow[^\n]*${expected}"
    FAIL_REGULAR_EXPRESSION "Sanitizer|runtime error|session done: [0-9]+ step\\(s\\), with failures")
endfunction()
add_demo_session(board "RIVUDAZU_OK")
add_demo_session(plugin "RIVUDAZU_OK" --route plugin)
add_demo_session(no_driver "VERR_DRIVER_CONNECT" --no-driver)
# Nothing is shown without a driver; a caption that claims the key shows is wrong.
set_tests_properties(demo_host_no_driver PROPERTIES
  FAIL_REGULAR_EXPRESSION "Sanitizer|runtime error|session done: [0-9]+ step\\(s\\), with failures|host window, the video parent window in the colour key")
add_demo_session(no_overlay "RIVUDAZU_OK" --no-overlay)
add_demo_session(plugin_refuses "TVERR_SOURCE" --route plugin --plugin-refuses)
# Capture messages are printed by name.
set_tests_properties(demo_host_board PROPERTIES
  FAIL_REGULAR_EXPRESSION "Sanitizer|runtime error|session done: [0-9]+ step\\(s\\), with failures|capture\\| message 0x")
add_test(NAME demo_host_trace_off COMMAND demo_host --png-dir ${CMAKE_BINARY_DIR} --trace off)
set_tests_properties(demo_host_trace_off PROPERTIES LABELS demo FAIL_REGULAR_EXPRESSION "trace\\||Sanitizer|runtime error")
# The kit's dump at the end: the board handle closed by the teardown, the frame copied.
add_test(NAME demo_host_dump COMMAND demo_host --png-dir ${CMAKE_BINARY_DIR} --trace off --dump)
set_tests_properties(demo_host_dump PROPERTIES LABELS demo
  PASS_REGULAR_EXPRESSION "\\[dump\\] RtdDumpRecords\n.*\nstate board-handles=0 board-closes=1 [^\n]* frames-copied=1 "
  FAIL_REGULAR_EXPRESSION "Sanitizer|runtime error|session done: [0-9]+ step\\(s\\), with failures")

# --- the knob and fault tables of TESTING.md and the host guide, made from
# the kit's tables: the test fails when a table in them differs
add_executable(knob_doc_tables ${CMAKE_SOURCE_DIR}/testdevices/kit/knob_doc_tables.cpp)
target_include_directories(knob_doc_tables PRIVATE ${CMAKE_SOURCE_DIR}/include ${CMAKE_SOURCE_DIR}/sim/include)
add_test(NAME knob_doc_tables COMMAND knob_doc_tables ${CMAKE_SOURCE_DIR}/TESTING.md
  ${CMAKE_SOURCE_DIR}/docs/testing-without-hardware.md)
set_tests_properties(knob_doc_tables PROPERTIES LABELS check)

# --- the kit's tables of result codes (docs/result-codes.json, .csv), made
# from the header's list; the test fails when they, the header's definitions
# or the page's table differ from it (--write makes the tables)
add_executable(result_code_tables ${CMAKE_SOURCE_DIR}/kit/result_code_tables.cpp)
target_include_directories(result_code_tables PRIVATE ${CMAKE_SOURCE_DIR}/include ${CMAKE_SOURCE_DIR}/sim/include)
add_test(NAME result_code_tables COMMAND result_code_tables ${CMAKE_SOURCE_DIR}/include/rivudazu.h
  ${CMAKE_SOURCE_DIR}/docs/result-codes.md ${CMAKE_SOURCE_DIR}/docs/result-codes.json
  ${CMAKE_SOURCE_DIR}/docs/result-codes.csv)
set_tests_properties(result_code_tables PROPERTIES LABELS check)

# --- the session fuzzer: a hostile host playing seeded sessions (tests/fuzz);
# the bounded run below is part of the suite
set(SESSION_FUZZER_DIR ${CMAKE_SOURCE_DIR}/tests/fuzz)
set(SESSION_FUZZER_SOURCES
  ${SESSION_FUZZER_DIR}/session_fuzzer.cpp
  ${SESSION_FUZZER_DIR}/session_platform_sim.cpp
  ${SESSION_FUZZER_DIR}/session_results.cpp
  ${SESSION_FUZZER_DIR}/session_runner.cpp
  ${SESSION_FUZZER_DIR}/session_steps.cpp)
add_executable(session_fuzzer ${SESSION_FUZZER_SOURCES})
target_link_libraries(session_fuzzer PRIVATE host_harness)
add_test(NAME session_fuzzer_bounded COMMAND session_fuzzer --seed 1 --seeds 40 --steps 2500)
set_tests_properties(session_fuzzer_bounded PROPERTIES LABELS fuzz
  ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0" TIMEOUT 300)

# --- the field tool's pure logic (its parser of module files, the live
# joining of trace lines, the requests of run), which needs no Windows:
# under the sanitizers here
add_executable(rivudazu_ctl_logic_tests ${CMAKE_SOURCE_DIR}/tools/rivudazu-ctl/pe_imports.cpp
  ${CMAKE_SOURCE_DIR}/tools/tests/test_pe_imports.cpp
  ${CMAKE_SOURCE_DIR}/tools/rivudazu-ctl/trace_lines.cpp ${CMAKE_SOURCE_DIR}/tools/tests/test_live_trace_lines.cpp
  ${CMAKE_SOURCE_DIR}/tools/rivudazu-ctl/kit_requests.cpp ${CMAKE_SOURCE_DIR}/tools/tests/test_kit_requests.cpp)
target_include_directories(rivudazu_ctl_logic_tests PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include
  ${CMAKE_SOURCE_DIR}/sim/include)
target_link_libraries(rivudazu_ctl_logic_tests PRIVATE GTest::gtest GTest::gtest_main)
add_test(NAME rivudazu_ctl_logic COMMAND rivudazu_ctl_logic_tests --gtest_color=no)
set_tests_properties(rivudazu_ctl_logic PROPERTIES LABELS tool)
