# A few GoogleTest suites of one program run as one ctest test in one process. A process of the
# sanitizer build costs about a second of CPU before its first test (loading and relocating the
# application library, then the leak scan at exit): a process per suite spent half the suite's
# time starting on a small machine. The suites are listed when ctest starts, from the program
# itself, as gtest_discover_tests does.
set(VANTOREL_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/TestSuitesAdd.cmake)
set(VANTOREL_SUITES_PER_PROCESS 8 CACHE STRING "GoogleTest suites run in one test process")

function(vantorel_add_test_suites target timeout)
    set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
    set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
    file(GENERATE OUTPUT ${include_file} CONTENT
"set(VANTOREL_SUITES_PROGRAM [==[$<TARGET_FILE:${target}>]==])
set(VANTOREL_SUITES_LIST [==[${list_file}]==])
set(VANTOREL_SUITES_TIMEOUT ${timeout})
set(VANTOREL_SUITES_PER_PROCESS ${VANTOREL_SUITES_PER_PROCESS})
set(VANTOREL_SUITES_ALONE [==[${VANTOREL_SUITES_ALONE}]==])
set(VANTOREL_SUITES_WORKDIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
include([==[${VANTOREL_SUITES_SCRIPT}]==])
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
