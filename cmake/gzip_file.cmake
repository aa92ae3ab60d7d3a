# cmake -DINPUT=FILE -DOUTPUT=FILE.gz -P gzip_file.cmake: compresses with gzip -9n, which leaves the name and
# time stamp out of the header, so the same file always gives the same bytes.
execute_process(COMMAND gzip -9 -n -c "${INPUT}" OUTPUT_FILE "${OUTPUT}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE "${OUTPUT}")
  message(FATAL_ERROR "gzip could not compress ${INPUT}: ${status}")
endif()
