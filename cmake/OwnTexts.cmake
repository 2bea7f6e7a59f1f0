# Makes a header of the program's own texts from its readable source, at build time:
# cmake -DICONV=... -DINPUT=Texts.h.in -DOUTPUT=Texts.h -P OwnTexts.cmake
# The source is UTF-8; iconv writes it as code page 932, and every byte of a
# character outside ASCII becomes a \x escape, so that the compiler reads the bytes
# as they are whatever its own character set (the second byte of a pair may be 5C,
# a backslash).
# So does every ?, so that no ?? of a text is taken for a trigraph. An ASCII hex
# digit after an escape is kept out of it by "" before it, which joins two string
# literals into one (and inside a comment is a comment still).
get_filename_component(directory ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${directory})
execute_process(COMMAND ${ICONV} -f UTF-8 -t CP932 INPUT_FILE ${INPUT} OUTPUT_FILE ${OUTPUT}.cp932
    RESULT_VARIABLE failed)
if(failed)
    file(REMOVE ${OUTPUT}.cp932)
    message(FATAL_ERROR "${INPUT} has characters that code page 932 cannot hold")
endif()
file(READ ${OUTPUT}.cp932 hex HEX)
file(REMOVE ${OUTPUT}.cp932)
string(LENGTH "${hex}" length)
set(text "")
set(escaped OFF)
set(trail OFF)
set(at 0)
while(at LESS length)
    string(SUBSTRING "${hex}" ${at} 2 byte)
    math(EXPR at "${at} + 2")
    math(EXPR value "0x${byte}")
    # The byte after a lead byte (81-9F, E0-FC) is the second of a pair, which may
    # be an ASCII byte's value.
    if(value GREATER_EQUAL 128 OR trail OR value EQUAL 63)
        string(TOUPPER "${byte}" byte)
        string(APPEND text "\\x${byte}")
        set(escaped ON)
        if(NOT trail AND ((value GREATER_EQUAL 129 AND value LESS_EQUAL 159) OR
                          (value GREATER_EQUAL 224 AND value LESS_EQUAL 252)))
            set(trail ON)
        else()
            set(trail OFF)
        endif()
        continue()
    endif()
    string(ASCII ${value} character)
    if(escaped AND character MATCHES "^[0-9A-Fa-f]$")
        string(APPEND text "\"\"")
    endif()
    string(APPEND text "${character}")
    set(escaped OFF)
endwhile()
file(WRITE ${OUTPUT}.new "${text}")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
