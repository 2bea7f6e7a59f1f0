# What is installed where, and the packages made of it.
#   Linux: the GNU layout under the prefix: bin/quorle; share/doc/quorle/ with the
#     manual as shipped (Shift-JIS, CR LF), a UTF-8 copy for terminals, the
#     copyright file and the package's changelog; the man pages in English and in
#     Japanese (UTF-8, as Debian keeps them, gzip'd), made at install time so that
#     they name the files where they were installed; the bash completion; the
#     package's lintian overrides. `cpack` makes a Debian package of it.
#   Windows: the program, its manual, a short readme and the licence notices side
#     by side in one folder, as the help screen names the manual as a file beside
#     the program. `cpack` makes a zip of it.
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

# Who answers for the package: the project, at an address of its own.
set(QUORLE_MAINTAINER "the quorle authors <quorle@quorle.org>")
# The Debian package's revision: its version is the program's, then this.
set(QUORLE_DEB_REVISION 1)

set(QUORLE_NOTICES_BUILD ${QUORLE_DOC_BUILD})
include(${CMAKE_CURRENT_LIST_DIR}/Notices.cmake)

if(WIN32)
    configure_file(doc/readme.txt.in ${QUORLE_DOC_BUILD}/readme.utf8.txt @ONLY)
    quorle_recode(${QUORLE_DOC_BUILD}/readme.utf8.txt ${QUORLE_DOC_BUILD}/readme.txt UTF-8 CP932 CRLF)
    quorle_recode(${QUORLE_DOC_BUILD}/license.utf8.txt ${QUORLE_DOC_BUILD}/license.txt UTF-8 CP932 CRLF)
    add_custom_target(quorle_docs ALL DEPENDS ${QUORLE_DOC_BUILD}/readme.txt ${QUORLE_DOC_BUILD}/license.txt)

    install(TARGETS quorle RUNTIME DESTINATION .)
    install(FILES ${QUORLE_MANUAL} DESTINATION . RENAME ${QUORLE_MANUAL_NAME})
    install(FILES ${QUORLE_DOC_BUILD}/readme.txt ${QUORLE_DOC_BUILD}/license.txt DESTINATION .)
else()
    find_program(QUORLE_GZIP gzip REQUIRED)
    string(REGEX REPLACE "\\.txt$" ".utf8.txt" QUORLE_MANUAL_UTF8 ${QUORLE_MANUAL_NAME})
    quorle_recode(${QUORLE_MANUAL} ${QUORLE_DOC_BUILD}/${QUORLE_MANUAL_UTF8} CP932 UTF-8 LF)

    # The package's changelog, whose latest entry is the package's version.
    set(changelog ${PROJECT_SOURCE_DIR}/packaging/debian/changelog)
    file(STRINGS ${changelog} latest LIMIT_COUNT 1)
    if(NOT latest MATCHES "^quorle \\(${PROJECT_VERSION}-${QUORLE_DEB_REVISION}\\) ")
        message(FATAL_ERROR "The latest entry of ${changelog} is not version "
            "${PROJECT_VERSION}-${QUORLE_DEB_REVISION}: ${latest}")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
    add_custom_command(OUTPUT ${QUORLE_DOC_BUILD}/changelog.Debian.gz
        COMMAND ${CMAKE_COMMAND} -DGZIP=${QUORLE_GZIP} -DINPUT=${changelog}
                -DOUTPUT=${QUORLE_DOC_BUILD}/changelog.Debian.gz -P ${PROJECT_SOURCE_DIR}/cmake/Gzip.cmake
        DEPENDS ${changelog} ${PROJECT_SOURCE_DIR}/cmake/Gzip.cmake
        COMMENT "Compressing the package's changelog")
    add_custom_target(quorle_docs ALL
        DEPENDS ${QUORLE_DOC_BUILD}/${QUORLE_MANUAL_UTF8} ${QUORLE_DOC_BUILD}/changelog.Debian.gz)

    install(TARGETS quorle RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    # Stripped as Debian strips: the compilers' names (.comment) go with the symbols.
    install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
            execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/quorle\"
                COMMAND_ERROR_IS_FATAL ANY)
        endif()")
    install(FILES ${QUORLE_MANUAL} DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME ${QUORLE_MANUAL_NAME})
    install(FILES ${QUORLE_DOC_BUILD}/${QUORLE_MANUAL_UTF8} ${QUORLE_DOC_BUILD}/copyright
                  ${QUORLE_DOC_BUILD}/changelog.Debian.gz
            DESTINATION ${CMAKE_INSTALL_DOCDIR})
    # The man pages name the manual where it is installed, which only the install
    # knows (cpack installs under /usr, cmake --install under its --prefix).
    install(CODE "
        set(GZIP \"${QUORLE_GZIP}\")
        set(PROJECT_VERSION \"${PROJECT_VERSION}\")
        set(QUORLE_MANUAL_NAME \"${QUORLE_MANUAL_NAME}\")
        set(QUORLE_MANUAL_UTF8 \"${QUORLE_MANUAL_UTF8}\")
        set(QUORLE_DOCDIR \"${CMAKE_INSTALL_DOCDIR}\")
        set(QUORLE_MANDIR \"${CMAKE_INSTALL_MANDIR}\")
        set(QUORLE_MAN_SOURCES \"${PROJECT_SOURCE_DIR}/doc\")
        set(QUORLE_MAN_BUILD \"${QUORLE_DOC_BUILD}/man\")
        include(\"${PROJECT_SOURCE_DIR}/cmake/InstallManPages.cmake\")")
    install(FILES completion/quorle.bash RENAME quorle
            DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
    install(FILES packaging/debian/lintian-overrides RENAME quorle
            DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides)
endif()

set(CPACK_PACKAGE_NAME quorle)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the quorle authors")
set(CPACK_PACKAGE_CONTACT "${QUORLE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "line-sorting filter: the user's locale, letter case ignored")
set(CPACK_STRIP_FILES ON)
if(WIN32)
    # quorle-<version>-win32.zip, unpacking into a folder of that name.
    set(CPACK_GENERATOR ZIP)
else()
    # quorle_<version>-<revision>_<architecture>.deb, installing under /usr.
    set(CPACK_GENERATOR DEB)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_RELEASE ${QUORLE_DEB_REVISION})
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUORLE_MAINTAINER}")
    set(CPACK_DEBIAN_PACKAGE_SECTION text)
    # Completion of the switches and file names works once bash-completion loads it.
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS bash-completion)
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
        "quorle reads standard input or a file, orders the lines by the collation of
the user's locale with letter case ignored, can reverse the order and drop
repeated lines, and writes them with CR LF line ends. Its switches are /I, /O,
/R and /D; its help screen and messages are Shift-JIS, as on the Windows
console it was made for.")
endif()
include(CPack)
