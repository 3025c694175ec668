# quarvel_test(NAME COMMAND program args...
#              [CUPS] [FAST] [TIMEOUT seconds] [LOCKS name...] [FIXTURES name...]
#              [SUPPRESSIONS file] [ENVIRONMENT VAR=value...])
# Declares a test with what it needs. CTest runs tests side by side, so each
# one owns what it starts (its X server, print server, compositor), and says
# here what it cannot share:
#   CUPS     a print server of its own (tests/print/with_cups_server.sh),
#            started before it, named to it by CUPS_SERVER, stopped after it;
#   FAST     it needs no X server, print server, compositor or Wine: one of
#            the contributor's quick loop (the label "fast");
#   TIMEOUT  its time limit, 120 seconds unless given: every test has one;
#   LOCKS    what only one test at a time may use (the Wine session, say);
#   FIXTURES others it needs started first (wine, say);
#   SUPPRESSIONS  leaks inside a library that only this test meets, which
#            the leak checker passes over in it beside the shared ones;
#   ENVIRONMENT  variables of its own, after the common ones, so that they win.
# Every test gets a home folder of its own in the build (HOME, and the
# runtime folder that Qt and D-Bus want), so that nothing it starts writes
# into the user's, and the leak checker's suppressions and options, for the
# sanitizer build; a test that cannot run on this machine exits with 77 and
# is skipped.
#
# The compiler's leak checker finds the blocks of dynamic thread-local
# storage (those of the libraries Qt loads) by a guess made for old C
# libraries: a block 16 bytes into a page has a header before it giving its
# place and size. Under the address sanitizer's allocator many small blocks
# start there, the header is the allocator's own, and the checker scans
# from a wild address and dies ("Tracer caught signal 11") after a run that
# passed. With intercept_tls_get_addr=0 it makes no guess: the blocks are
# ordinary allocations of the C library's, which the checker reaches as it
# reaches any other, so what they point to is no leak and a leak is still
# found (the leak_check test).
#
# The leak checker unwinds each allocation's stack whole: Qt and the system
# libraries are built without frame pointers, where the fast unwinder stops
# (a report of a frame in QtGui and no more), and a suppression names a
# library's function only if the stack reaches it. It costs the sanitizer
# stage's tests about twice the processor time (on 15 cores, five at once:
# 144 s instead of 117).
function(quarvel_test name)
    cmake_parse_arguments(PARSE_ARGV 1 test "CUPS;FAST" "TIMEOUT;SUPPRESSIONS" "COMMAND;LOCKS;FIXTURES;ENVIRONMENT")
    if(NOT test_TIMEOUT)
        set(test_TIMEOUT 120)
    endif()
    set(command ${test_COMMAND})
    if(test_CUPS)
        # Behind the wrapper, a program of the build is named by its file.
        list(GET command 0 program)
        if(TARGET ${program})
            list(REMOVE_AT command 0)
            list(PREPEND command $<TARGET_FILE:${program}>)
        endif()
        list(PREPEND command bash ${PROJECT_SOURCE_DIR}/tests/print/with_cups_server.sh)
    endif()
    add_test(NAME ${name} COMMAND ${command})

    set(home ${CMAKE_BINARY_DIR}/test-homes/${name})
    file(MAKE_DIRECTORY ${home}/runtime)
    file(CHMOD ${home}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    set(suppressions ${PROJECT_SOURCE_DIR}/tests/shared/lsan.supp)
    if(test_SUPPRESSIONS)
        # The checker reads one file: the shared one and the test's, as one.
        file(READ ${suppressions} shared)
        file(READ ${test_SUPPRESSIONS} own)
        set(suppressions ${CMAKE_CURRENT_BINARY_DIR}/${name}.lsan.supp)
        file(WRITE ${suppressions} "${shared}${own}")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/shared/lsan.supp
                                                                      ${test_SUPPRESSIONS})
    endif()
    set(environment
        "HOME=${home}" "XDG_RUNTIME_DIR=${home}/runtime"
        "LSAN_OPTIONS=suppressions=${suppressions}:print_suppressions=0:fast_unwind_on_malloc=0"
        "ASAN_OPTIONS=intercept_tls_get_addr=0:handle_abort=1")
    list(APPEND environment ${test_ENVIRONMENT})
    set_tests_properties(${name} PROPERTIES TIMEOUT ${test_TIMEOUT} ENVIRONMENT "${environment}" SKIP_RETURN_CODE 77)
    if(test_FIXTURES)
        set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "${test_FIXTURES}")
    endif()
    if(test_LOCKS)
        set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${test_LOCKS}")
    endif()
    if(test_FAST)
        set_tests_properties(${name} PROPERTIES LABELS fast)
    endif()
endfunction()
