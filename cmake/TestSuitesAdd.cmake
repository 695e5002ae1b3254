# Runs inside ctest: lists the program's suites (again only when the program is newer than the
# list) and adds one test per suite. A suite name two programs share gets the program's name.
if(NOT EXISTS "${VANTOREL_SUITES_LIST}" OR "${VANTOREL_SUITES_PROGRAM}" IS_NEWER_THAN "${VANTOREL_SUITES_LIST}")
    execute_process(COMMAND "${VANTOREL_SUITES_PROGRAM}" --gtest_list_tests
        WORKING_DIRECTORY "${VANTOREL_SUITES_WORKDIR}"
        OUTPUT_VARIABLE listing RESULT_VARIABLE result TIMEOUT 120)
    if(NOT result EQUAL 0)
        # A test that runs the listing again, fails and shows why, rather than a program whose
        # tests silently vanish.
        get_filename_component(program_name "${VANTOREL_SUITES_PROGRAM}" NAME)
        file(WRITE "${VANTOREL_SUITES_LIST}"
            "add_test([==[${program_name}.listing]==] [==[${VANTOREL_SUITES_PROGRAM}]==] --gtest_list_tests)\n")
        # Listed again on the next run, when the program may work.
        file(TOUCH_NOCREATE "${VANTOREL_SUITES_PROGRAM}")
    else()
        string(REPLACE ";" "\\;" listing "${listing}")
        string(REPLACE "\n" ";" lines "${listing}")
        set(suites "")
        foreach(line IN LISTS lines)
            # Suites stand at the start of a line ("Suite." or "Prefix/Suite.  # TypeParam..."),
            # their tests indented below.
            if(line MATCHES "^([^ #][^ ]*)\\.")
                list(APPEND suites "${CMAKE_MATCH_1}")
            endif()
        endforeach()
        set(content "")
        foreach(suite IN LISTS suites)
            string(APPEND content "vantorel_add_suite_test([==[${suite}]==])\n")
        endforeach()
        file(WRITE "${VANTOREL_SUITES_LIST}" "${content}")
    endif()
endif()

get_filename_component(VANTOREL_SUITES_PROGRAM_NAME "${VANTOREL_SUITES_PROGRAM}" NAME)
macro(vantorel_add_suite_test suite)
    set(_test_name "${suite}")
    list(FIND VANTOREL_SUITES_SEEN "${_test_name}" _seen_at)
    if(NOT _seen_at EQUAL -1)
        set(_test_name "${suite} (${VANTOREL_SUITES_PROGRAM_NAME})")
    endif()
    list(APPEND VANTOREL_SUITES_SEEN "${_test_name}")
    add_test("${_test_name}" "${VANTOREL_SUITES_PROGRAM}" "--gtest_filter=${suite}.*")
    set_tests_properties("${_test_name}" PROPERTIES
        TIMEOUT ${VANTOREL_SUITES_TIMEOUT} WORKING_DIRECTORY "${VANTOREL_SUITES_WORKDIR}")
endmacro()
include("${VANTOREL_SUITES_LIST}")
