# What is installed where, and the packages made of it.
#   Linux: the GNU layout under the prefix: bin/quorle; share/doc/quorle/ with the
#     manual as shipped (Shift-JIS, CR LF) and a UTF-8 copy for terminals; the man
#     pages in English and in Japanese (UTF-8, as Debian keeps them); the bash
#     completion. `cpack` makes a Debian package of it.
#   Windows: the program, its manual and a short readme side by side in one folder,
#     as the help screen names the manual as a file beside the program. `cpack`
#     makes a zip of it.
include(GNUInstallDirs)

set(QUORLE_DOC_BUILD ${CMAKE_BINARY_DIR}/doc)

# A copy of a text in another code set and with other line ends, made at build time.
function(quorle_recode input output from to line_end)
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -DICONV=${QUORLE_ICONV} -DINPUT=${input} -DOUTPUT=${output}
                -DFROM=${from} -DTO=${to} -DLINE_END=${line_end}
                -P ${PROJECT_SOURCE_DIR}/cmake/Recode.cmake
        DEPENDS ${input} ${PROJECT_SOURCE_DIR}/cmake/Recode.cmake
        COMMENT "Writing ${output} in ${to}")
endfunction()

if(WIN32)
    configure_file(doc/readme.txt.in ${QUORLE_DOC_BUILD}/readme.utf8.txt @ONLY)
    quorle_recode(${QUORLE_DOC_BUILD}/readme.utf8.txt ${QUORLE_DOC_BUILD}/readme.txt UTF-8 CP932 CRLF)
    add_custom_target(quorle_docs ALL DEPENDS ${QUORLE_DOC_BUILD}/readme.txt)

    install(TARGETS quorle RUNTIME DESTINATION .)
    install(FILES ${QUORLE_MANUAL} DESTINATION . RENAME ${QUORLE_MANUAL_NAME})
    install(FILES ${QUORLE_DOC_BUILD}/readme.txt DESTINATION .)
else()
    string(REGEX REPLACE "\\.txt$" ".utf8.txt" QUORLE_MANUAL_UTF8 ${QUORLE_MANUAL_NAME})
    quorle_recode(${QUORLE_MANUAL} ${QUORLE_DOC_BUILD}/${QUORLE_MANUAL_UTF8} CP932 UTF-8 LF)
    add_custom_target(quorle_docs ALL DEPENDS ${QUORLE_DOC_BUILD}/${QUORLE_MANUAL_UTF8})
    configure_file(doc/quorle.1.in ${QUORLE_DOC_BUILD}/man/man1/quorle.1 @ONLY)
    configure_file(doc/quorle.ja.1.in ${QUORLE_DOC_BUILD}/man/ja/man1/quorle.1 @ONLY)

    install(TARGETS quorle RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${QUORLE_MANUAL} DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME ${QUORLE_MANUAL_NAME})
    install(FILES ${QUORLE_DOC_BUILD}/${QUORLE_MANUAL_UTF8} DESTINATION ${CMAKE_INSTALL_DOCDIR})
    install(FILES ${QUORLE_DOC_BUILD}/man/man1/quorle.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES ${QUORLE_DOC_BUILD}/man/ja/man1/quorle.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/ja/man1)
    install(FILES completion/quorle.bash RENAME quorle
            DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
endif()

set(CPACK_PACKAGE_NAME quorle)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the quorle authors")
set(CPACK_PACKAGE_CONTACT "the quorle authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "line-sorting filter: the user's locale, letter case ignored")
set(CPACK_STRIP_FILES ON)
if(WIN32)
    # quorle-<version>-win32.zip, unpacking into a folder of that name.
    set(CPACK_GENERATOR ZIP)
else()
    # quorle_<version>_<architecture>.deb, installing under /usr.
    set(CPACK_GENERATOR DEB)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION text)
    # dpkg-shlibdeps names the libraries the program links, with the versions it
    # needs; ICU's data library, which the program opens itself when ICU's code is
    # linked in, is named here.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    if(QUORLE_STATIC_ICU)
        get_filename_component(data_library "${QUORLE_ICU_DATA_LIBRARY}" REALPATH)
        execute_process(COMMAND dpkg-query --search "${data_library}"
            OUTPUT_VARIABLE data_package RESULT_VARIABLE searched ERROR_QUIET)
        string(REGEX MATCH "^[^:,]+" data_package "${data_package}")
        if(searched EQUAL 0 AND data_package)
            set(CPACK_DEBIAN_PACKAGE_DEPENDS "${data_package}")
        else()
            message(WARNING "No package owns ${data_library}: the .deb will not depend on ICU's data")
        endif()
    endif()
    # Below the summary line, which CPack puts first.
    set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
        "quorle reads standard input or a file, orders the lines by the collation of the
user's locale with letter case ignored, can reverse the order and drop repeated
lines, and writes them with CR LF line ends. Its switches are /I, /O, /R and /D;
its help screen and messages are Shift-JIS, as on the Windows console it was
made for.")
endif()
include(CPack)
