# Facts that the program, its files, its release and its tests share, each
# written once elsewhere and read from there.

# The version, as the program's version record, manual page, metadata and
# release name show it ("1.00"), from project(VERSION); and its numbers for
# the Windows version record (1,0,0,0).
set(QUARVEL_VERSION ${PROJECT_VERSION})
math(EXPR QUARVEL_VERSION_MAJOR "${PROJECT_VERSION_MAJOR}")
math(EXPR QUARVEL_VERSION_MINOR "${PROJECT_VERSION_MINOR}")
set(QUARVEL_VERSION_NUMBERS "${QUARVEL_VERSION_MAJOR},${QUARVEL_VERSION_MINOR},0,0")

# The routine files' names, in the catalogue's order, as the catalogue
# (routines/catalog.h) writes them.
file(STRINGS ${PROJECT_SOURCE_DIR}/routines/catalog.h catalogue_rows REGEX "^ *{\"[^\"]+\", \"[^\"]+\"},$")
set(QUARVEL_ROUTINE_FILES)
foreach(row IN LISTS catalogue_rows)
    string(REGEX REPLACE "^ *{\"[^\"]+\", \"([^\"]+)\"},$" "\\1" name "${row}")
    list(APPEND QUARVEL_ROUTINE_FILES ${name})
endforeach()
list(LENGTH QUARVEL_ROUTINE_FILES routine_count)
if(NOT routine_count EQUAL 10)
    message(FATAL_ERROR "routines/catalog.h: found ${routine_count} routine files, not 10: ${QUARVEL_ROUTINE_FILES}")
endif()
# The same, as one argument: the names with spaces between them.
string(REPLACE ";" " " QUARVEL_ROUTINE_FILES_WORDS "${QUARVEL_ROUTINE_FILES}")
