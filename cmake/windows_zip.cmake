# Makes the Windows zip: Quarvel.exe beside the ten routine files, with CR LF
# line breaks as Windows' editors expect them, and a short README.txt.
# Every entry carries the same time, that of the last commit, and fixed
# permissions (make_zip.py), so that the same source makes the same zip.
#   cmake -DEXE=... -DSAMPLES=... -DOUTPUT=... -DVERSION=... -DEPOCH=... -DROUTINES="NAME ..." -P windows_zip.cmake
# ROUTINES: the routine files' names, in the catalogue's order.
cmake_minimum_required(VERSION 3.22)

set(stage "${OUTPUT}.stage")
file(REMOVE_RECURSE "${stage}")
file(MAKE_DIRECTORY "${stage}")
file(COPY "${EXE}" DESTINATION "${stage}")

separate_arguments(routines UNIX_COMMAND "${ROUTINES}")
foreach(name IN LISTS routines)
    file(READ "${SAMPLES}/${name}" text)
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\r" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE "${stage}/${name}" "${text}")
endforeach()

# The names in two lines of five, as README.txt lists them.
set(listed "")
set(column 0)
foreach(name IN LISTS routines)
    if(column EQUAL 5)
        string(APPEND listed "\n")
        set(column 0)
    endif()
    string(APPEND listed "  ${name}")
    math(EXPR column "${column} + 1")
endforeach()

set(readme
"Quarvel ${VERSION}

Quarvel offers ten short Z80 assembly routines for calculator programs.
Pick one in the list to read it; Add to Clip Board copies it, Print Routine
prints it on the default printer.

To start it: keep Quarvel.exe in this folder, beside the ten routine files,
and double-click Quarvel.exe. It reads the routines from the folder it is
started from, under these names:

${listed}

It needs nothing else: no installation, no DLL beyond Windows' own.
")
string(REPLACE "\n" "\r\n" readme "${readme}")
file(WRITE "${stage}/README.txt" "${readme}")

get_filename_component(exe_name "${EXE}" NAME)
find_program(PYTHON python3 REQUIRED)
execute_process(COMMAND "${PYTHON}" "${CMAKE_CURRENT_LIST_DIR}/make_zip.py" "${OUTPUT}" "${EPOCH}" "${stage}"
                        "${exe_name}" README.txt ${routines}
                RESULT_VARIABLE zipped)
if(NOT zipped EQUAL 0)
    message(FATAL_ERROR "cannot make ${OUTPUT}")
endif()
file(REMOVE_RECURSE "${stage}")
