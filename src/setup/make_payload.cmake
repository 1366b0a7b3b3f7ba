# Stages the program folder and zips it: the host, the uninstaller and the
# application module without their debug sections, and the assets.
# Called by the build with STAGE, OUT, HOST, UNINSTALLER, APP, ASSETS, STRIP.
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE}/data ${STAGE}/assets)
file(COPY_FILE ${HOST} ${STAGE}/loomdesk)
file(COPY_FILE ${UNINSTALLER} ${STAGE}/uninstall)
file(COPY_FILE ${APP} ${STAGE}/data/app.so)
foreach(asset ${ASSETS})
  get_filename_component(name ${asset} NAME)
  file(COPY_FILE ${asset} ${STAGE}/assets/${name})
endforeach()
file(CHMOD ${STAGE}/loomdesk ${STAGE}/uninstall
  PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
if(STRIP)
  execute_process(COMMAND ${STRIP} --strip-debug ${STAGE}/loomdesk ${STAGE}/uninstall ${STAGE}/data/app.so
    RESULT_VARIABLE stripped)
  if(NOT stripped EQUAL 0)
    message(FATAL_ERROR "strip failed: ${stripped}")
  endif()
endif()
# A fixed time keeps the archive the same for the same files.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E tar cf ${OUT}.part --format=zip --mtime=2024-01-01 --
    ./loomdesk ./uninstall ./data ./assets
  WORKING_DIRECTORY ${STAGE}
  RESULT_VARIABLE zipped)
if(NOT zipped EQUAL 0)
  message(FATAL_ERROR "zip failed: ${zipped}")
endif()
file(RENAME ${OUT}.part ${OUT})
