# Helpers shared by every subsystem folder.
#
#   kv_add_library(NAME [SHARED] SOURCES ... [LIBS ...])
#       A model library of the folder; its include root is the project root, so
#       headers are included as "foundation/ip_parse.h".
#   kv_add_test(NAME SOURCES ... [LIBS ...])
#       A GoogleTest executable registered with CTest and labelled with the name
#       of the subsystem folder it lives in (ctest -L router). Its main
#       (foundation/testing/TestMain.cpp) gives each test process a home, XDG
#       folders and a TMPDIR of its own under test-tmp, removed when it ends.
#   kv_add_benchmark(NAME SOURCES ... [LIBS ...])
#       A Google Benchmark program, built but never run by the tests.

# The temporary folder of the tests (their TMPDIR): what a test leaves behind stays in the
# build tree instead of piling up in the system's temporary folder.
set(KV_TEST_TMPDIR ${CMAKE_BINARY_DIR}/test-tmp)
file(MAKE_DIRECTORY ${KV_TEST_TMPDIR})

function(kv_folder_label out)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    string(REGEX REPLACE "/.*" "" top "${rel}")
    set(${out} ${top} PARENT_SCOPE)
endfunction()

function(kv_add_library name)
    cmake_parse_arguments(A "SHARED" "" "SOURCES;LIBS" ${ARGN})
    if(A_SHARED)
        add_library(${name} SHARED ${A_SOURCES})
    else()
        add_library(${name} STATIC ${A_SOURCES})
    endif()
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${A_LIBS})
endfunction()

# The unit tests that the fuzz preset's build (clang, sanitizers) builds and runs too, labelled
# "<folder>-sanitized" there (fuzz/CMakeLists.txt, ctest --preset fuzz-units): the interpreter's,
# the readers', the models' (KD20.sim's, TrackHold.sim's) and the simulator's. (One label: a
# list does not reach the discovered tests whole.)
set(KV_SANITIZED_TESTS interpreter_tests foundation_tests circuit_tests cam_tests configdata_tests
    filtertool_tests pidtool_tests simmodels_tests trackholdsim_tests simulator_tests)

function(kv_add_test name)
    cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
    kv_folder_label(label)
    set(labels ${label})
    if(KV_FUZZ AND name IN_LIST KV_SANITIZED_TESTS)
        set(labels ${label}-sanitized)
    endif()
    add_executable(${name} ${A_SOURCES} ${PROJECT_SOURCE_DIR}/foundation/testing/TestMain.cpp)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock)
    target_compile_definitions(${name} PRIVATE
        KV_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        KV_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
        KV_BINARY_DIR="${CMAKE_BINARY_DIR}")
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/${label})
    gtest_discover_tests(${name}
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        PROPERTIES LABELS ${labels} ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                   ENVIRONMENT_MODIFICATION "TMPDIR=set:${KV_TEST_TMPDIR}"
        DISCOVERY_TIMEOUT 120)
endfunction()

function(kv_add_benchmark name)
    if(NOT KV_BUILD_BENCHMARKS)
        return()
    endif()
    find_package(benchmark REQUIRED)
    cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${A_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark)
    target_compile_definitions(${name} PRIVATE KV_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        KV_BINARY_DIR="${CMAKE_BINARY_DIR}")
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# Adds every sub-folder of the current folder that has a CMakeLists.txt.
function(kv_add_subfolders)
    file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
         ${CMAKE_CURRENT_SOURCE_DIR}/*)
    list(SORT children)
    foreach(child ${children})
        if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
            add_subdirectory(${child})
        endif()
    endforeach()
endfunction()

# kv_ui_test_executable(NAME LABEL SOURCES LIBS)
#   The GoogleTest executable of UI code that kv_add_ui_test and
#   kv_add_layout_check register: its main (foundation/ui/tests/QtTestMain.cpp)
#   makes the QApplication; built into tests/LABEL.
function(kv_ui_test_executable name label sources libs)
    add_executable(${name} ${sources} ${PROJECT_SOURCE_DIR}/foundation/ui/tests/QtTestMain.cpp)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE ${libs} foundation_ui Qt6::Test GTest::gtest GTest::gmock)
    target_compile_definitions(${name} PRIVATE
        KV_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        KV_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
        KV_BINARY_DIR="${CMAKE_BINARY_DIR}"
        KV_OWN_USER_FOLDERS)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/${label}
                                             AUTOMOC ON)
endfunction()

# kv_add_ui_test(NAME SOURCES ... [LIBS ...])
#   A GoogleTest executable of UI code: its main (foundation/ui/tests/
#   QtTestMain.cpp) makes the QApplication, offscreen unless a platform is set,
#   in user folders of the process's own as kv_add_test's.
function(kv_add_ui_test name)
    cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
    kv_folder_label(label)
    kv_ui_test_executable(${name} ${label} "${A_SOURCES}" "${A_LIBS}")
    gtest_discover_tests(${name}
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                   ENVIRONMENT_MODIFICATION "TMPDIR=set:${KV_TEST_TMPDIR}"
        DISCOVERY_TIMEOUT 120)
    kv_label_discovered_tests(${name} ${label} gui)
endfunction()

# kv_label_discovered_tests(TARGET LABEL...)
#   Gives every test that gtest_discover_tests found in TARGET all of the labels
#   (ctest -L gui). The discovery's own PROPERTIES flatten a list of labels into
#   separate words, so the labels are set by a file that CTest reads after the
#   discovered tests (the discovery names them in the list TARGET_TESTS).
function(kv_label_discovered_tests target)
    set(labels ${ARGN})
    set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_labels.cmake)
    file(WRITE ${file} "if(${target}_TESTS)\n"
                       "  set_tests_properties(\${${target}_TESTS} PROPERTIES LABELS \"${labels}\")\n"
                       "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()

# kv_add_layout_check(NAME SOURCES ... [LIBS ...])
#   The layout check of a program's windows (foundation/ui/LayoutCheck.h): a
#   GoogleTest executable as kv_add_ui_test's, run whole twice, on the offscreen
#   platform (NAME_offscreen) and on an X server of its own through the xcb
#   platform (NAME_xcb, foundation/ui/tests/on_xvfb.sh).
function(kv_add_layout_check name)
    cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
    kv_folder_label(label)
    kv_ui_test_executable(${name} ${label} "${A_SOURCES}" "${A_LIBS}")
    add_test(NAME ${name}_offscreen COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    add_test(NAME ${name}_xcb
             COMMAND bash ${PROJECT_SOURCE_DIR}/foundation/ui/tests/on_xvfb.sh $<TARGET_FILE:${name}>
             WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${name}_offscreen PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    set_tests_properties(${name}_offscreen ${name}_xcb PROPERTIES
        LABELS "${label};gui;layout" TIMEOUT 300
        ENVIRONMENT_MODIFICATION "TMPDIR=set:${KV_TEST_TMPDIR}")
endfunction()

# kv_add_desktop_test(NAME SCRIPT [NO_BUS] [TIMEOUT SECONDS] ARGS ...)
#   A test of a program as a user meets it: the folder's tests/SCRIPT, a Python unittest that
#   starts its own X server (app/ui/tests/desktop_session.py), run with the words ARGS inside a
#   D-Bus session of its own (dbus-run-session; NO_BUS: a test that starts its own). Labelled
#   with the folder's name and gui (ctest -L gui); TIMEOUT is 300 seconds unless given.
function(kv_add_desktop_test name script)
    cmake_parse_arguments(A "NO_BUS" "TIMEOUT" "ARGS" ${ARGN})
    kv_folder_label(label)
    if(NOT A_TIMEOUT)
        set(A_TIMEOUT 300)
    endif()
    set(command /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/tests/${script} ${A_ARGS})
    if(NOT A_NO_BUS)
        list(PREPEND command dbus-run-session --)
    endif()
    add_test(NAME ${name} COMMAND ${command})
    set_tests_properties(${name} PROPERTIES LABELS "${label};gui" TIMEOUT ${A_TIMEOUT})
endfunction()

# kv_install_launcher(SOURCE DESTINATION PROGRAM)
#   Installs a desktop entry or D-Bus service file (SOURCE, whose line
#   "Exec=PROGRAM ..." names the program by its bare name) into DESTINATION below
#   the prefix, the line naming the program installed below that prefix
#   (cmake/InstallLauncher.cmake, run when installing).
function(kv_install_launcher source destination program)
    get_filename_component(source "${source}" ABSOLUTE)
    install(CODE "set(KV_LAUNCHER_SOURCE \"${source}\")
        set(KV_LAUNCHER_PROGRAM \"${program}\")
        set(KV_LAUNCHER_DESTINATION \"${destination}\")
        set(KV_LAUNCHER_WORK \"${CMAKE_CURRENT_BINARY_DIR}/installed-launchers\")
        include(\"${PROJECT_SOURCE_DIR}/cmake/InstallLauncher.cmake\")")
endfunction()
