# Installs the man pages, English and Japanese, made from their templates in doc/
# at install time: the FILES section names the manual under the prefix the files
# are installed under, which only the install knows. Run by the install script,
# which sets CMAKE_INSTALL_PREFIX and the variables the caller in Install.cmake
# gives: GZIP, PROJECT_VERSION, QUORLE_MANUAL_NAME, QUORLE_MANUAL_UTF8,
# QUORLE_DOCDIR, QUORLE_MANDIR (as GNUInstallDirs has them), QUORLE_MAN_SOURCES,
# QUORLE_MAN_BUILD.
foreach(directory IN ITEMS DOCDIR MANDIR)
    if(IS_ABSOLUTE "${QUORLE_${directory}}")
        set(QUORLE_INSTALLED_${directory} "${QUORLE_${directory}}")
    else()
        set(QUORLE_INSTALLED_${directory} "${CMAKE_INSTALL_PREFIX}/${QUORLE_${directory}}")
    endif()
endforeach()

foreach(page IN ITEMS "quorle.1.in:man1" "quorle.ja.1.in:ja/man1")
    string(REPLACE ":" ";" page "${page}")
    list(GET page 0 template)
    list(GET page 1 section)
    configure_file(${QUORLE_MAN_SOURCES}/${template} ${QUORLE_MAN_BUILD}/${section}/quorle.1 @ONLY)
    execute_process(COMMAND ${CMAKE_COMMAND} -DGZIP=${GZIP} -DINPUT=${QUORLE_MAN_BUILD}/${section}/quorle.1
            -DOUTPUT=${QUORLE_MAN_BUILD}/${section}/quorle.1.gz -P ${CMAKE_CURRENT_LIST_DIR}/Gzip.cmake
        COMMAND_ERROR_IS_FATAL ANY)
    file(INSTALL DESTINATION "${QUORLE_INSTALLED_MANDIR}/${section}" TYPE FILE
        FILES ${QUORLE_MAN_BUILD}/${section}/quorle.1.gz)
endforeach()
