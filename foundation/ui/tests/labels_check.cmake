# The labels of the discovered window tests: `ctest -L gui` selects a test of a
# kv_add_ui_test executable and no other test, and the test keeps the label of
# its folder. Run as cmake -DCTEST=... -DBUILD=... -P labels_check.cmake.
function(listed label out)
    execute_process(COMMAND ${CTEST} --test-dir ${BUILD} -N -L ${label}
                    OUTPUT_VARIABLE text RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "ctest -N -L ${label} failed (${rc})")
    endif()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(window_test "Unattended.EveryKindOfBoxInACallAndWithTheWindowHidden")
set(plain_test "RoundToLong.HalvesAwayFromZeroAndGuards")

listed("^gui$" gui)
listed("^foundation$" folder)
foreach(case "gui;${window_test};1" "gui;${plain_test};0"
             "folder;${window_test};1" "folder;${plain_test};1")
    list(GET case 0 list)
    list(GET case 1 test)
    list(GET case 2 expected)
    string(FIND "${${list}}" ": ${test}\n" at)
    if(at GREATER_EQUAL 0)
        set(found 1)
    else()
        set(found 0)
    endif()
    if(NOT found EQUAL expected)
        message(FATAL_ERROR "ctest -L ${list}: ${test} listed ${found}, expected ${expected}:\n${${list}}")
    endif()
endforeach()
