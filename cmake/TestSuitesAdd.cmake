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
set(_vantorel_suites "")
macro(vantorel_add_suite_test suite)
    list(APPEND _vantorel_suites "${suite}")
endmacro()
include("${VANTOREL_SUITES_LIST}")

# One process for the suites in _vantorel_group, named after them (with the program's name
# when another program's process has the same name).
macro(_vantorel_add_suite_process)
    if(_vantorel_group)
        list(JOIN _vantorel_group ", " _test_name)
        list(FIND VANTOREL_SUITES_SEEN "${_test_name}" _seen_at)
        if(NOT _seen_at EQUAL -1)
            set(_test_name "${_test_name} (${VANTOREL_SUITES_PROGRAM_NAME})")
        endif()
        list(APPEND VANTOREL_SUITES_SEEN "${_test_name}")
        list(TRANSFORM _vantorel_group APPEND ".*" OUTPUT_VARIABLE _patterns)
        list(JOIN _patterns ":" _filter)
        add_test("${_test_name}" "${VANTOREL_SUITES_PROGRAM}" "--gtest_filter=${_filter}")
        set_tests_properties("${_test_name}" PROPERTIES
            TIMEOUT ${VANTOREL_SUITES_TIMEOUT} WORKING_DIRECTORY "${VANTOREL_SUITES_WORKDIR}")
        set(_vantorel_group "")
    endif()
endmacro()

set(_vantorel_group "")
foreach(_suite IN LISTS _vantorel_suites)
    list(FIND VANTOREL_SUITES_ALONE "${_suite}" _alone)
    if(NOT _alone EQUAL -1)
        _vantorel_add_suite_process()
        set(_vantorel_group "${_suite}")
        _vantorel_add_suite_process()
    else()
        list(APPEND _vantorel_group "${_suite}")
        list(LENGTH _vantorel_group _size)
        if(_size GREATER_EQUAL VANTOREL_SUITES_PER_PROCESS)
            _vantorel_add_suite_process()
        endif()
    endif()
endforeach()
_vantorel_add_suite_process()
