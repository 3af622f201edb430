# Packs the kit of a Windows build as OUT_DIR/SDK_NAME.zip, staged in
# OUT_DIR/sdk-stage:
#   cmake -DBUILD_DIR=build/win -DSDK_NAME=Rivudazu-sdk-<version>-i686 -DOUT_DIR=DIR -P pack_sdk.cmake
# The sdk_zip target packs into the build tree; scripts/test-sdk.sh packs into
# a work folder of its own, so that two runs of it never share a file.
foreach(var BUILD_DIR SDK_NAME OUT_DIR)
  if(NOT ${var})
    message(FATAL_ERROR "pack_sdk.cmake: ${var} not given")
  endif()
endforeach()
set(stage ${OUT_DIR}/sdk-stage)
set(zip ${OUT_DIR}/${SDK_NAME}.zip)
file(REMOVE_RECURSE ${stage} ${zip})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${stage}/${SDK_NAME}
  OUTPUT_QUIET RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "pack_sdk.cmake: installing ${BUILD_DIR} failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip ${SDK_NAME}
  WORKING_DIRECTORY ${stage} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "pack_sdk.cmake: packing ${zip} failed")
endif()
