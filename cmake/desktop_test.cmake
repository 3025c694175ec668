# quarvel_test(NAME COMMAND program args...
#              [CUPS] [SERIAL] [TIMEOUT seconds] [FIXTURES name...] [ENVIRONMENT VAR=value...])
# Declares a test with what it needs:
#   CUPS     the tests' private print server (tests/print/cups_fixture.cmake),
#            started before it and named to it by CUPS_SERVER;
#   SERIAL   nothing else runs beside it (it drives a desktop, or times itself);
#   TIMEOUT  its time limit, 120 seconds unless given: every test has one;
#   FIXTURES others it needs started first (wine, say);
#   ENVIRONMENT  variables of its own, after the common ones, so that they win.
# Every test gets the leak checker's suppressions, for the sanitizer build;
# a test that cannot run on this machine exits with 77 and is skipped.
function(quarvel_test name)
    cmake_parse_arguments(PARSE_ARGV 1 test "CUPS;SERIAL" "TIMEOUT" "COMMAND;FIXTURES;ENVIRONMENT")
    if(NOT test_TIMEOUT)
        set(test_TIMEOUT 120)
    endif()
    add_test(NAME ${name} COMMAND ${test_COMMAND})
    set(environment "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/shared/lsan.supp:print_suppressions=0")
    set(fixtures ${test_FIXTURES})
    if(test_CUPS)
        list(APPEND fixtures cups)
        list(APPEND environment "CUPS_SERVER=${CUPS_DIR}/cups.sock")
    endif()
    list(APPEND environment ${test_ENVIRONMENT})
    set_tests_properties(${name} PROPERTIES TIMEOUT ${test_TIMEOUT} ENVIRONMENT "${environment}" SKIP_RETURN_CODE 77)
    if(fixtures)
        set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "${fixtures}")
    endif()
    if(test_SERIAL)
        set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
    endif()
endfunction()
