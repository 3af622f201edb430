# The 32-bit side of the bridge, in the Windows (i686) build:
#   RivudazuSurrogate.exe   (bin/) the shipped surrogate: it loads the
#                           Rivudazu.dll beside it and makes the 64-bit host's calls
#   bridge-test/x86/        the ctest layout of the 32-bit side: the test
#                           build of the surrogate (the kit's devices in front
#                           of the library, a way to hang it, the library's
#                           time per call), the DLL and the kit
#   bridge_session_host     the 32-bit twin of the 64-bit session host
#   bridge_random_session   the same for the random sessions
set(BRIDGE_DIR ${CMAKE_SOURCE_DIR}/bridge)
set(SURROGATE_SOURCES ${BRIDGE_DIR}/surrogate_main.cpp ${BRIDGE_DIR}/surrogate_calls.cpp
  ${BRIDGE_DIR}/surrogate_trace.cpp ${BRIDGE_DIR}/surrogate_kit.cpp ${BRIDGE_DIR}/kit_wire.cpp ${BRIDGE_DIR}/protocol.cpp)

function(add_surrogate target hooks)
  add_executable(${target} WIN32 ${SURROGATE_SOURCES} ${hooks})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include ${GENERATED_DIR})
  target_link_options(${target} PRIVATE -static)
  add_dependencies(${target} generated_exports)
endfunction()

add_surrogate(RivudazuSurrogate ${BRIDGE_DIR}/surrogate_no_test_hooks.cpp)
add_dependencies(RivudazuSurrogate Rivudazu)

set(BRIDGE_TEST_X86 ${CMAKE_BINARY_DIR}/bridge-test/x86)
add_surrogate(bridge_test_surrogate ${BRIDGE_DIR}/surrogate_test_hooks.cpp)
set_target_properties(bridge_test_surrogate PROPERTIES OUTPUT_NAME RivudazuSurrogate
  RUNTIME_OUTPUT_DIRECTORY ${BRIDGE_TEST_X86})
add_dependencies(bridge_test_surrogate Rivudazu RivudazuTestDevices)
add_custom_command(TARGET bridge_test_surrogate POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:Rivudazu> $<TARGET_FILE:RivudazuTestDevices>
    $<TARGET_FILE:testplugin_full> $<TARGET_FILE:testplugin_setonly> $<TARGET_FILE:testplugin_noset> ${BRIDGE_TEST_X86}
  COMMENT "The 32-bit side of the bridge's tests in bridge-test/x86")

add_executable(bridge_session_host ${BRIDGE_DIR}/tests/session_host.cpp)
target_include_directories(bridge_session_host PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include ${GENERATED_DIR})
target_link_libraries(bridge_session_host PRIVATE user32)
target_link_options(bridge_session_host PRIVATE -static)
add_dependencies(bridge_session_host generated_exports Rivudazu RivudazuTestDevices)

# The 32-bit twin of the 64-bit random-session host (bridge_random_sessions),
# linked as a host links: the import libraries of the DLL and the kit.
add_executable(bridge_random_session ${BRIDGE_DIR}/tests/random_session.c)
target_include_directories(bridge_random_session PRIVATE ${CMAKE_SOURCE_DIR}/include)
target_link_libraries(bridge_random_session PRIVATE ${MINGW_IMPORT_LIB} RivudazuTestDevices user32)
target_link_options(bridge_random_session PRIVATE -static)
add_dependencies(bridge_random_session import_libs Rivudazu RivudazuTestDevices)

# In the kit beside the 32-bit library, where the 64-bit bridge of bin/x64
# finds it (bin/x64/../x86).
install(FILES $<TARGET_FILE:RivudazuSurrogate> DESTINATION ${SDK_X86_BIN})
