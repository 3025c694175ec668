# Facts that the program, its files, its release and its tests share, each
# written once elsewhere and read from there.

# The version, as the program's version record, manual page, metadata and
# release name show it ("1.00"), from project(VERSION); and its numbers for
# the Windows version record (1,0,0,0).
set(QUARVEL_VERSION ${PROJECT_VERSION})
math(EXPR QUARVEL_VERSION_MAJOR "${PROJECT_VERSION_MAJOR}")
math(EXPR QUARVEL_VERSION_MINOR "${PROJECT_VERSION_MINOR}")
set(QUARVEL_VERSION_NUMBERS "${QUARVEL_VERSION_MAJOR},${QUARVEL_VERSION_MINOR},0,0")

# The release date (2026-12-14), as the manual page and the metadata show
# it, from the Debian changelog's latest entry, where Debian's tools need it.
file(STRINGS ${PROJECT_SOURCE_DIR}/debian/changelog release_line REGEX "^ -- " LIMIT_COUNT 1)
if(NOT release_line MATCHES ", ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    message(FATAL_ERROR "debian/changelog: no date in its latest entry's last line: ${release_line}")
endif()
set(release_day ${CMAKE_MATCH_1})
set(release_year ${CMAKE_MATCH_3})
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months ${CMAKE_MATCH_2} release_month)
if(release_month EQUAL -1)
    message(FATAL_ERROR "debian/changelog: no month named ${CMAKE_MATCH_2}")
endif()
math(EXPR release_month "${release_month} + 1")
if(release_month LESS 10)
    set(release_month "0${release_month}")
endif()
if(release_day LESS 10)
    set(release_day "0${release_day}")
endif()
set(QUARVEL_RELEASE_DATE "${release_year}-${release_month}-${release_day}")

# The catalogue, from its data file (routines/catalog.tsv): the routine
# files' names, in its order; the manual page's table (a line each, the
# routine's name and its file's, a tab between); and the program's own table,
# written out as C++ rows (routines/catalog_rows.inc in the build, which
# routines/catalog.h includes).
set(catalogue ${PROJECT_SOURCE_DIR}/routines/catalog.tsv)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${catalogue})
file(STRINGS ${catalogue} catalogue_lines)
set(QUARVEL_ROUTINE_FILES)
set(QUARVEL_ROUTINE_TABLE)
set(catalogue_cxx "// Made by cmake/facts.cmake from routines/catalog.tsv.\n")
foreach(line IN LISTS catalogue_lines)
    if(line MATCHES "^#" OR line STREQUAL "")
        continue()
    endif()
    if(NOT line MATCHES "^([^\t\"\\]+)\t([^\t\"\\/ ]+\\.txt)$")
        message(FATAL_ERROR "routines/catalog.tsv: not a name, a tab and a file name ending in .txt: \"${line}\"")
    endif()
    list(APPEND QUARVEL_ROUTINE_FILES ${CMAKE_MATCH_2})
    string(APPEND QUARVEL_ROUTINE_TABLE "${CMAKE_MATCH_1}\t${CMAKE_MATCH_2}\n")
    string(APPEND catalogue_cxx "{\"${CMAKE_MATCH_1}\", \"${CMAKE_MATCH_2}\"},\n")
endforeach()
string(REGEX REPLACE "\n$" "" QUARVEL_ROUTINE_TABLE "${QUARVEL_ROUTINE_TABLE}")
list(LENGTH QUARVEL_ROUTINE_FILES routine_count)
if(NOT routine_count EQUAL 10)
    message(FATAL_ERROR "routines/catalog.tsv: found ${routine_count} routine files, not 10: ${QUARVEL_ROUTINE_FILES}")
endif()
set(QUARVEL_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)
file(WRITE ${QUARVEL_GENERATED_DIR}/catalog_rows.new "${catalogue_cxx}")
configure_file(${QUARVEL_GENERATED_DIR}/catalog_rows.new ${QUARVEL_GENERATED_DIR}/routines/catalog_rows.inc COPYONLY)
# The same, as one argument: the names with spaces between them.
string(REPLACE ";" " " QUARVEL_ROUTINE_FILES_WORDS "${QUARVEL_ROUTINE_FILES}")
