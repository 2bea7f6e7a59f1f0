# The licence notices each package ships: quorle's own (LICENSE) and those of the
# code the program links in from elsewhere, each as far as its licence asks.
#   Linux: the Debian copyright file, machine-readable, with the terms of ICU and
#     of GCC's C++ run-time when they are linked in, taken from the copyright
#     files of the system packages that hold the archives linked.
#   Windows: license.txt beside quorle.exe, with the notices of what MinGW-w64
#     links into it (packaging/windows/notices.txt says which, and why).
# Included by Install.cmake; QUORLE_NOTICES_BUILD is where the files are written.

file(READ ${PROJECT_SOURCE_DIR}/LICENSE QUORLE_LICENSE_TEXT)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
# The permission and the disclaimer, without the title and the copyright line.
string(REGEX REPLACE "^[^\n]*\n\n[^\n]*\n\n" "" QUORLE_LICENSE_TERMS "${QUORLE_LICENSE_TEXT}")
if(NOT QUORLE_LICENSE_TERMS MATCHES "^Permission is hereby granted")
    message(FATAL_ERROR "LICENSE is not a title, a copyright line and the licence's terms")
endif()

if(WIN32)
    file(READ ${PROJECT_SOURCE_DIR}/packaging/windows/notices.txt QUORLE_WINDOWS_NOTICES)
    file(WRITE ${QUORLE_NOTICES_BUILD}/license.utf8.txt "${QUORLE_LICENSE_TEXT}\n${QUORLE_WINDOWS_NOTICES}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
        ${PROJECT_SOURCE_DIR}/packaging/windows/notices.txt)
    return()
endif()

# A text as the value of a field of a Debian control file: every line indented by
# a space, an empty line as " .".
function(quorle_deb822_lines text out)
    string(REGEX REPLACE "\n+$" "" text "${text}")
    string(REPLACE "\n\n" "\n.\n" text "${text}")
    string(REPLACE "\n\n" "\n.\n" text "${text}")
    string(REPLACE "\n" "\n " text " ${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The Debian package that holds a file, and its version; empty when none does.
function(quorle_owning_package file package_out version_out)
    get_filename_component(file "${file}" REALPATH)
    execute_process(COMMAND dpkg-query --search "${file}"
        OUTPUT_VARIABLE found RESULT_VARIABLE searched ERROR_QUIET)
    string(REGEX MATCH "^[^:,]+" package "${found}")
    set(version "")
    if(searched EQUAL 0 AND package)
        execute_process(COMMAND dpkg-query --show "--showformat=\${Version}" ${package}
            OUTPUT_VARIABLE version ERROR_QUIET)
    else()
        set(package "")
    endif()
    set(${package_out} "${package}" PARENT_SCOPE)
    set(${version_out} "${version}" PARENT_SCOPE)
endfunction()

quorle_deb822_lines("${QUORLE_LICENSE_TERMS}" QUORLE_EXPAT_TEXT)
set(copyrights "2026 the quorle authors")
set(licenses "Expat")
set(linked "")
set(license_paragraphs "")

# ICU's code: the upstream paragraph (Files: *) of the ICU package's copyright
# file, its copyright and its licence as that file states them.
if(QUORLE_STATIC_ICU)
    quorle_owning_package("${QUORLE_ICU_UC_ARCHIVE}" icu_package icu_version)
    set(icu_copyright_file /usr/share/doc/${icu_package}/copyright)
    if(icu_package AND EXISTS ${icu_copyright_file})
        file(READ ${icu_copyright_file} icu_terms)
        string(FIND "${icu_terms}" "\nFiles: *\n" start)
        string(SUBSTRING "${icu_terms}" ${start} -1 icu_terms)
        string(FIND "${icu_terms}" "\n\n" end)
        string(SUBSTRING "${icu_terms}" 0 ${end} icu_terms)
        string(REGEX MATCH "\nCopyright: *([^\n]*(\n[ \t][^\n]*)*)" icu_copyright "${icu_terms}")
        set(icu_copyright "${CMAKE_MATCH_1}")
        string(REGEX MATCH "\nLicense: *([^\n]*)((\n[ \t][^\n]*)*)" icu_license "${icu_terms}")
        set(icu_license_name "${CMAKE_MATCH_1}")
        set(icu_license_text "${CMAKE_MATCH_2}")
        if(start EQUAL -1 OR NOT icu_copyright OR NOT icu_license_text OR icu_license_name STREQUAL "Expat")
            message(FATAL_ERROR "${icu_copyright_file} has no upstream paragraph of its own licence to ship")
        endif()
        string(REGEX REPLACE "\n[ \t]+" "\n " icu_copyright "${icu_copyright}")
        string(APPEND copyrights "\n ${icu_copyright}")
        string(APPEND licenses " and ${icu_license_name}")
        list(APPEND linked "ICU's code (libicuuc, libicui18n) from ${icu_package} ${icu_version}")
        string(APPEND license_paragraphs "\nLicense: ${icu_license_name}${icu_license_text}\n")
    else()
        message(WARNING "No package's copyright file gives the licence of ${QUORLE_ICU_UC_ARCHIVE}: "
            "the Debian package will not carry ICU's terms")
    endif()
endif()

# GCC's C++ library and its support library: GPL 3 or later with the GCC Runtime
# Library Exception, whose text GCC's copyright file holds.
if(QUORLE_STATIC_CXX)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++.a
        OUTPUT_VARIABLE cxx_archive OUTPUT_STRIP_TRAILING_WHITESPACE)
    quorle_owning_package("${cxx_archive}" cxx_package cxx_version)
    set(cxx_copyright_file /usr/share/doc/${cxx_package}/copyright)
    if(cxx_package AND EXISTS ${cxx_copyright_file})
        file(READ ${cxx_copyright_file} gcc_terms)
        set(title "GCC RUNTIME LIBRARY EXCEPTION")
        set(last "requirements of the license of GCC.")
        string(FIND "${gcc_terms}" "${title}" start)
        string(FIND "${gcc_terms}" "${last}" end)
        string(REGEX MATCH "GCC is Copyright \\(C\\) ([0-9]+)[0-9, \n]*[^0-9]([0-9]+)\nFree Software Foundation, Inc\\."
            gcc_copyright "${gcc_terms}")
        if(start EQUAL -1 OR end LESS start OR NOT gcc_copyright)
            message(FATAL_ERROR "${cxx_copyright_file} does not hold GCC's copyright and ${title}")
        endif()
        string(APPEND copyrights "\n ${CMAKE_MATCH_1}-${CMAKE_MATCH_2} Free Software Foundation, Inc.")
        string(LENGTH "${last}" length)
        math(EXPR length "${end} + ${length} - ${start}")
        string(SUBSTRING "${gcc_terms}" ${start} ${length} exception)
        quorle_deb822_lines("${exception}" exception)
        string(APPEND licenses " and GPL-3+ with GCC-exception-3.1")
        list(APPEND linked "GCC's C++ library and its support library (libstdc++, libgcc) from ${cxx_package} ${cxx_version}")
        string(APPEND license_paragraphs "
License: GPL-3+ with GCC-exception-3.1
 GCC's run-time libraries are free software: they may be redistributed and
 modified under the terms of the GNU General Public License as published by the
 Free Software Foundation, version 3 or any later version, with the GCC Runtime
 Library Exception, version 3.1, below. Under that exception a program they are
 linked into may be conveyed on terms of its own choosing.
 .
 On Debian systems, the complete text of the GNU General Public License version
 3 can be found in /usr/share/common-licenses/GPL-3.
 .
${exception}
")
    else()
        message(WARNING "No package's copyright file gives the licence of ${cxx_archive}: "
            "the Debian package will not carry its terms")
    endif()
endif()

set(QUORLE_LINKED_STANZAS "")
if(linked)
    list(JOIN linked ";\n " linked)
    set(QUORLE_LINKED_STANZAS "
Files: usr/bin/quorle
Copyright: ${copyrights}
License: ${licenses}
Comment: Linked into the program, under the terms below:
 ${linked}.
${license_paragraphs}")
endif()
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/copyright.in ${QUORLE_NOTICES_BUILD}/copyright @ONLY)
