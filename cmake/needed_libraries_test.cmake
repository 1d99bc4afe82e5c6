# cmake -DPROGRAM=<executable> -DABSENT=<lib>,<lib>... -P needed_libraries_test.cmake
# Fails when the program names one of ABSENT as a library it needs: those
# are loaded by its first use of them, and a link that names them again
# would load and bind them at every start, before the first page.
execute_process(COMMAND readelf -d ${PROGRAM} OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "readelf could not read ${PROGRAM}")
endif()
string(REPLACE "," ";" absent "${ABSENT}")
foreach(library IN LISTS absent)
  if(dynamic MATCHES "\\(NEEDED\\)[^\n]*\\[${library}")
    message(FATAL_ERROR "${PROGRAM} needs ${library} at its start")
  endif()
endforeach()
