# Writes a text in another code set and with other line ends, at build time:
# cmake -DICONV=... -DINPUT=... -DOUTPUT=... -DFROM=CP932 -DTO=UTF-8 -DLINE_END=LF -P Recode.cmake
# iconv converts the characters; the line ends are set in the UTF-8 form, where a CR
# or LF byte is always a line end.
execute_process(COMMAND ${ICONV} -f ${FROM} -t UTF-8 INPUT_FILE ${INPUT}
    OUTPUT_VARIABLE text RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "${INPUT} is not ${FROM} text")
endif()
string(REPLACE "\r\n" "\n" text "${text}")
if(LINE_END STREQUAL "CRLF")
    string(REPLACE "\n" "\r\n" text "${text}")
endif()
get_filename_component(directory ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${directory})
file(WRITE ${OUTPUT}.utf8 "${text}")
execute_process(COMMAND ${ICONV} -f UTF-8 -t ${TO} INPUT_FILE ${OUTPUT}.utf8 OUTPUT_FILE ${OUTPUT}
    RESULT_VARIABLE failed)
file(REMOVE ${OUTPUT}.utf8)
if(failed)
    file(REMOVE ${OUTPUT})
    message(FATAL_ERROR "${INPUT} has characters that ${TO} cannot hold")
endif()
