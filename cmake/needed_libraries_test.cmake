# cmake -DPROGRAM=<executable> [-DABSENT=<lib>,<lib>...] [-DLEADING=<lib>,<lib>...]
#       -P needed_libraries_test.cmake
# Fails when the program names one of ABSENT as a library it needs: those
# are loaded by its first use of them, and a link that names them again
# would load and bind them at every start, before the first page.
# Fails too when the libraries it needs do not begin with LEADING, in that
# order: the loader searches them in the order named, and a link that lost
# the order would still work, only slower to start.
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
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]*\\]" needed "${dynamic}")
list(TRANSFORM needed REPLACE ".*\\[(.*)\\]" "\\1")
string(REPLACE "," ";" leading "${LEADING}")
list(LENGTH leading count)
if(count GREATER 0)
  list(SUBLIST needed 0 ${count} first)
  if(NOT first STREQUAL leading)
    message(FATAL_ERROR "${PROGRAM} names ${first} first, not ${leading}")
  endif()
endif()
