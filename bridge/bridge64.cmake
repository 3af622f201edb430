# The 64-bit build (build/win64, cmake/mingw-x86_64.cmake): the bridge DLL
# for 64-bit hosts and its tests.  The 32-bit side comes from the Windows
# build (RIVUDAZU_WIN32_BUILD, build/win by default), which is built first.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(RIVUDAZU_WIN32_BUILD ${CMAKE_SOURCE_DIR}/build/win CACHE PATH "the 32-bit Windows build the bridge's tests use")
set(BRIDGE_DIR ${CMAKE_SOURCE_DIR}/bridge)
include(${CMAKE_SOURCE_DIR}/cmake/generated_exports.cmake)

# --- Rivudazu.dll for x64: the exports of Rivudazu.def under their plain names
set(BRIDGE_DEF ${GENERATED_DIR}/bridge.def)
add_custom_command(OUTPUT ${BRIDGE_DEF}
  COMMAND ${CMAKE_COMMAND} -DDEF=${CMAKE_SOURCE_DIR}/Rivudazu.def -DOUT=${BRIDGE_DEF}
    -P ${BRIDGE_DIR}/gen_bridge_def.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/Rivudazu.def ${BRIDGE_DIR}/gen_bridge_def.cmake
  COMMENT "The 64-bit export definition from Rivudazu.def")
add_custom_target(bridge_def DEPENDS ${BRIDGE_DEF})

add_library(RivudazuBridge SHARED ${BRIDGE_DIR}/bridge_exports.cpp ${BRIDGE_DIR}/bridge_session.cpp
  ${BRIDGE_DIR}/bridge_channel.cpp ${BRIDGE_DIR}/bridge_kit_entry.cpp ${BRIDGE_DIR}/kit_wire.cpp
  ${BRIDGE_DIR}/protocol.cpp ${BRIDGE_DEF})
set_target_properties(RivudazuBridge PROPERTIES PREFIX "" OUTPUT_NAME Rivudazu)
target_include_directories(RivudazuBridge PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include ${GENERATED_DIR})
target_compile_definitions(RivudazuBridge PRIVATE RIVUDAZU_BRIDGE_BUILD)
target_compile_options(RivudazuBridge PRIVATE -fno-exceptions -fno-rtti)
# Only system DLLs imported, as the 32-bit DLL.
target_link_options(RivudazuBridge PRIVATE -static)
target_link_libraries(RivudazuBridge PRIVATE user32 advapi32 bcrypt)
add_dependencies(RivudazuBridge generated_exports bridge_def)

# --- RivudazuTestDevices.dll for x64: the kit's functions under their plain
# names (its .def), each carried to the 32-bit kit in the surrogate
add_library(RivudazuTestDevices64 SHARED ${BRIDGE_DIR}/kit64_exports.cpp ${BRIDGE_DIR}/kit_wire.cpp
  ${BRIDGE_DIR}/protocol.cpp ${CMAKE_SOURCE_DIR}/testdevices/kit/kit_results.cpp
  ${CMAKE_SOURCE_DIR}/testdevices/kit/RivudazuTestDevices.def)
set_target_properties(RivudazuTestDevices64 PROPERTIES PREFIX "" OUTPUT_NAME RivudazuTestDevices)
target_include_directories(RivudazuTestDevices64 PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include)
target_compile_definitions(RivudazuTestDevices64 PRIVATE RTD_BUILDING_KIT)
target_link_options(RivudazuTestDevices64 PRIVATE -static)

# --- the tests: 64-bit hosts under Wine's 64-bit loader in a WoW64 prefix,
# the bridge beside them and the test layout of the 32-bit side in x86/
set(BRIDGE_TEST_X86 ${RIVUDAZU_WIN32_BUILD}/bridge-test/x86)
add_custom_target(bridge_test_layout ALL
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${BRIDGE_TEST_X86} ${CMAKE_BINARY_DIR}/bin/x86
  COMMENT "The 32-bit side of the bridge's tests in bin/x86 (from ${BRIDGE_TEST_X86})")

foreach(host session_host fault_host)
  add_executable(bridge_${host} ${BRIDGE_DIR}/tests/${host}.cpp)
  target_include_directories(bridge_${host} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include ${GENERATED_DIR})
  target_compile_definitions(bridge_${host} PRIVATE RIVUDAZU_BRIDGE_BUILD)
  target_link_libraries(bridge_${host} PRIVATE user32 psapi)
  target_link_options(bridge_${host} PRIVATE -static)
  add_dependencies(bridge_${host} RivudazuBridge RivudazuTestDevices64 generated_exports bridge_test_layout)
endforeach()

# add_bridge_test(NAME COMMAND ...): a test in a 64-bit Windows only (label
# wow64), with a Wine prefix of its own, programs run by Wine's 64-bit loader.
function(add_bridge_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TIMEOUT" "COMMAND")
  add_test(NAME ${name} COMMAND ${arg_COMMAND} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  set_tests_properties(${name} PROPERTIES LABELS "wow64;bridge" TIMEOUT ${arg_TIMEOUT}
    ENVIRONMENT "RIVUDAZU_WINEARCH=win64;RIVUDAZU_WINE64=1;RIVUDAZU_WINEPREFIX=${CMAKE_BINARY_DIR}/wine/${name}")
endfunction()

# The SDK's layout, x64/ and x86/ side by side: the bridge finds the
# surrogate in the x86 folder beside its own.
set(BRIDGE_SDK_LAYOUT ${CMAKE_BINARY_DIR}/sdk-layout)
add_custom_target(bridge_sdk_layout ALL
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${BRIDGE_TEST_X86} ${BRIDGE_SDK_LAYOUT}/x86
  COMMAND ${CMAKE_COMMAND} -E make_directory ${BRIDGE_SDK_LAYOUT}/x64
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:RivudazuBridge> $<TARGET_FILE:RivudazuTestDevices64>
    $<TARGET_FILE:bridge_fault_host> ${BRIDGE_SDK_LAYOUT}/x64
  DEPENDS RivudazuBridge RivudazuTestDevices64 bridge_fault_host
  COMMENT "The bridge's tests in the SDK's layout (sdk-layout/x64, sdk-layout/x86)")

add_bridge_test(bridge_session TIMEOUT 300
  COMMAND ${BRIDGE_DIR}/tests/compare-session.sh ${RIVUDAZU_WIN32_BUILD}/bin/bridge_session_host.exe
    $<TARGET_FILE:bridge_session_host> ${CMAKE_BINARY_DIR}/wine/bridge_session)
foreach(fault killed hung host-killed two-hosts)
  add_bridge_test(bridge_${fault} TIMEOUT 300
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-run.sh $<TARGET_FILE:bridge_fault_host> ${fault})
endforeach()
add_bridge_test(bridge_sdk_layout TIMEOUT 300
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-run.sh ${BRIDGE_SDK_LAYOUT}/x64/bridge_fault_host.exe killed)

# Layouts a host may get wrong: no surrogate beside the bridge, and a
# surrogate without the 32-bit library beside it.  The trace says which.
set(BRIDGE_BROKEN_LAYOUT ${CMAKE_BINARY_DIR}/broken-layout)
add_custom_target(bridge_broken_layouts ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${BRIDGE_BROKEN_LAYOUT}/no-surrogate ${BRIDGE_BROKEN_LAYOUT}/no-library/x86
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:RivudazuBridge> $<TARGET_FILE:bridge_fault_host>
    ${BRIDGE_BROKEN_LAYOUT}/no-surrogate
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:RivudazuBridge> $<TARGET_FILE:bridge_fault_host>
    ${BRIDGE_BROKEN_LAYOUT}/no-library
  COMMAND ${CMAKE_COMMAND} -E copy ${RIVUDAZU_WIN32_BUILD}/bin/RivudazuSurrogate.exe ${BRIDGE_BROKEN_LAYOUT}/no-library/x86
  DEPENDS RivudazuBridge bridge_fault_host
  COMMENT "The bridge in layouts without a surrogate or without the 32-bit library (broken-layout/)")
foreach(broken no-surrogate no-library)
  add_bridge_test(bridge_${broken} TIMEOUT 120
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-run.sh ${BRIDGE_BROKEN_LAYOUT}/${broken}/bridge_fault_host.exe ${broken})
endforeach()
add_bridge_test(bridge_killed-said TIMEOUT 120
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-run.sh $<TARGET_FILE:bridge_fault_host> killed-said)
add_bridge_test(bridge_kit_reload TIMEOUT 120
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-run.sh $<TARGET_FILE:bridge_fault_host> kit-reload)

# --- tests/reload/reload_cycles.c for x64: load, bring-up, calls, teardown
# and free over and over through the bridge and the x64 kit, each cycle a
# surrogate's whole life.  In the layout a test program ships with
# (docs/64-bit-hosts.md, "The test kit"): the shipped surrogate in x86/,
# which installs the devices at the program's RtdInstall and leaves the
# configuration to it (the test surrogate does both itself at each start).
set(RELOAD_LAYOUT ${CMAKE_BINARY_DIR}/reload)
set(RELOAD_X86_FILES RivudazuSurrogate.exe Rivudazu.dll RivudazuTestDevices.dll testplugin_full.dll
  testplugin_setonly.dll testplugin_noset.dll)
list(TRANSFORM RELOAD_X86_FILES PREPEND ${RIVUDAZU_WIN32_BUILD}/bin/)
add_custom_target(reload_layout ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${RELOAD_LAYOUT}/x86
  COMMAND ${CMAKE_COMMAND} -E copy ${RELOAD_X86_FILES} ${RELOAD_LAYOUT}/x86
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:RivudazuBridge> $<TARGET_FILE:RivudazuTestDevices64> ${RELOAD_LAYOUT}
  DEPENDS RivudazuBridge RivudazuTestDevices64
  COMMENT "reload_cycles' layout: the bridge and the x64 kit, the shipped 32-bit side in reload/x86")
add_executable(reload_cycles ${CMAKE_SOURCE_DIR}/tests/reload/reload_cycles.c)
set_target_properties(reload_cycles PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${RELOAD_LAYOUT})
target_include_directories(reload_cycles PRIVATE ${CMAKE_SOURCE_DIR}/include)
target_link_libraries(reload_cycles PRIVATE RivudazuTestDevices64 user32 gdi32 psapi)
target_link_options(reload_cycles PRIVATE -static)
add_dependencies(reload_cycles reload_layout)
# A surrogate start is a process start: CYCLES keeps the run near a minute
# under Wine, the warm-up's 50 included.
set(BRIDGE_RELOAD_CYCLES 150)
add_bridge_test(bridge_reload_cycles TIMEOUT 300
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-run.sh $<TARGET_FILE:reload_cycles> ${BRIDGE_RELOAD_CYCLES})
set_tests_properties(bridge_reload_cycles PROPERTIES WORKING_DIRECTORY ${RELOAD_LAYOUT})

# --- bridge/tests/random_session.c for x64: random sessions of the 25
# exports and the kit, compared line by line with the same seed's sessions
# of the 32-bit build (bin/bridge_random_session.exe of build/win, beside the
# DLL and the kit), both in one WoW64 prefix.  In the layout of reload/: the
# bridge and the x64 kit beside it, the shipped 32-bit side in x86/.
set(RANDOM_SESSION_LAYOUT ${CMAKE_BINARY_DIR}/random-session)
add_custom_target(random_session_layout ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${RANDOM_SESSION_LAYOUT}/x86
  COMMAND ${CMAKE_COMMAND} -E copy ${RELOAD_X86_FILES} ${RANDOM_SESSION_LAYOUT}/x86
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:RivudazuBridge> $<TARGET_FILE:RivudazuTestDevices64>
    ${RANDOM_SESSION_LAYOUT}
  DEPENDS RivudazuBridge RivudazuTestDevices64
  COMMENT "The random sessions' layout: the bridge and the x64 kit, the shipped 32-bit side in random-session/x86")
add_executable(bridge_random_session ${BRIDGE_DIR}/tests/random_session.c)
set_target_properties(bridge_random_session PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${RANDOM_SESSION_LAYOUT})
target_include_directories(bridge_random_session PRIVATE ${CMAKE_SOURCE_DIR}/include)
target_link_libraries(bridge_random_session PRIVATE RivudazuBridge RivudazuTestDevices64 user32)
target_link_options(bridge_random_session PRIVATE -static)
add_dependencies(bridge_random_session random_session_layout)
# Each session is a process of its own, and a 64-bit one starts a surrogate:
# SESSIONS x STEPS keeps the two runs near a minute under Wine.
set(BRIDGE_RANDOM_SEED 1)
set(BRIDGE_RANDOM_SESSIONS 16)
set(BRIDGE_RANDOM_STEPS 500)
add_bridge_test(bridge_random_sessions TIMEOUT 300
  COMMAND ${BRIDGE_DIR}/tests/compare-random-sessions.sh ${RIVUDAZU_WIN32_BUILD}/bin/bridge_random_session.exe
    $<TARGET_FILE:bridge_random_session> ${CMAKE_BINARY_DIR}/wine/bridge_random_sessions ${BRIDGE_RANDOM_SEED}
    ${BRIDGE_RANDOM_SESSIONS} ${BRIDGE_RANDOM_STEPS})

# --- the benchmark (scripts/run-bench.sh): each bridged call, less the
# library's own time in it, beside one bare round trip of its size over the
# same channel (the bridge's sources linked in, so that it reaches the
# session's channel); no test
add_executable(bridge_bench ${CMAKE_SOURCE_DIR}/bench/bridge_bench.cpp ${CMAKE_SOURCE_DIR}/bench/ratio_table.cpp
  ${BRIDGE_DIR}/bridge_exports.cpp ${BRIDGE_DIR}/bridge_session.cpp ${BRIDGE_DIR}/bridge_channel.cpp
  ${BRIDGE_DIR}/kit_wire.cpp ${BRIDGE_DIR}/protocol.cpp)
target_include_directories(bridge_bench PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include ${GENERATED_DIR})
target_compile_definitions(bridge_bench PRIVATE RIVUDAZU_BRIDGE_BUILD)
target_link_libraries(bridge_bench PRIVATE user32 advapi32 bcrypt)
target_link_options(bridge_bench PRIVATE -static)
add_dependencies(bridge_bench generated_exports bridge_test_layout)
