# Printing through a private CUPS server with PDF queues, started for these
# tests and stopped after them. Its socket lives in a short folder of its own:
# a socket's path may not be long.
string(MD5 cups_hash "${CMAKE_BINARY_DIR}")
string(SUBSTRING "${cups_hash}" 0 12 cups_hash)
set(CUPS_DIR "/tmp/quarvel-cups-${cups_hash}")
add_test(NAME cups_start COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/cups_server.sh start ${CUPS_DIR})
add_test(NAME cups_stop COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/cups_server.sh stop ${CUPS_DIR})
set_tests_properties(cups_start PROPERTIES FIXTURES_SETUP cups TIMEOUT 1560)
set_tests_properties(cups_stop PROPERTIES FIXTURES_CLEANUP cups TIMEOUT 60)
