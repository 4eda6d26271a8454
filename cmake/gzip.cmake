# Copies a file and compresses the copy as Debian wants it (gzip -9n: no
# name, no time, so the package is the same on every build).
#   cmake -DINPUT=... -DOUTPUT=....gz -P gzip.cmake
string(REGEX REPLACE "\\.gz$" "" plain "${OUTPUT}")
configure_file("${INPUT}" "${plain}" COPYONLY)
execute_process(COMMAND gzip -9nf "${plain}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "gzip failed on ${plain}")
endif()
