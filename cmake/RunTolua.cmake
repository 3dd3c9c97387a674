# Runs the tolua++ generator for one module (cmake -P). The generator reports parse errors on
# stderr yet exits with 0, and may leave a partial file: fail the build on any report, and only
# replace the output once generation succeeded.
execute_process(
  COMMAND ${TOLUA} -n ${NAME} -L ${HOOKS} -o ${OUTPUT}.part ${PKG}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
if(NOT result EQUAL 0 OR err MATCHES "\\*\\* tolua" OR out MATCHES "\\*\\* tolua" OR NOT EXISTS ${OUTPUT}.part)
  file(REMOVE ${OUTPUT}.part)
  message(FATAL_ERROR "tolua++ failed on ${PKG}:\n${out}${err}")
endif()
file(RENAME ${OUTPUT}.part ${OUTPUT})
