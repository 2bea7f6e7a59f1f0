# Compresses a file as Debian wants its man pages and changelogs: best compression,
# no name or time stamp inside, so that the same input gives the same bytes.
# cmake -DGZIP=... -DINPUT=... -DOUTPUT=... -P Gzip.cmake
execute_process(COMMAND ${GZIP} -9 --no-name --stdout ${INPUT}
    OUTPUT_FILE ${OUTPUT} COMMAND_ERROR_IS_FATAL ANY)
