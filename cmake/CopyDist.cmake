# Copies the program, and the documentation file when there is one, into one folder.
# cmake -DPROGRAM=... -DDOCUMENT=... -DDESTINATION=... -P CopyDist.cmake
file(MAKE_DIRECTORY ${DESTINATION})
file(COPY ${PROGRAM} DESTINATION ${DESTINATION})
if(EXISTS ${DOCUMENT})
    file(COPY ${DOCUMENT} DESTINATION ${DESTINATION})
endif()
