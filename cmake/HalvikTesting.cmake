include(GoogleTest)
find_package(GTest REQUIRED)

# halvik_add_test(<name> [SERIAL] LABEL <label> SOURCES <files...> LIBS <libraries...>)
#
# One GoogleTest executable, its cases registered with CTest under the given label
# (unit, gui, server, player, browser). Test executables stay out of the program folder.
# SERIAL cases run with no other test beside them: they load the machine on purpose and
# measure how the server holds up, which a neighbour of the same kind would decide instead.
function(halvik_add_test name)
    cmake_parse_arguments(ARG "SERIAL" "LABEL" "SOURCES;LIBS" ${ARGN})
    if(NOT ARG_LABEL)
        set(ARG_LABEL unit)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} halvik_testsupport GTest::gtest GTest::gtest_main GTest::gmock)
    # Parameterised rows are named by their tables' name generators; the printed row values
    # (raw bytes for most rows) stay out of the CTest name.
    set(properties LABELS ${ARG_LABEL})
    if(ARG_SERIAL)
        list(APPEND properties RUN_SERIAL TRUE)
    endif()
    gtest_discover_tests(${name}
        NO_PRETTY_VALUES
        PROPERTIES ${properties}
        DISCOVERY_TIMEOUT 60)
endfunction()

# halvik_add_fuzzer(<name> SOURCES <files...> LIBS <libraries...>): a libFuzzer target when
# built with HALVIK_FUZZ (clang); otherwise the same code with a main that replays the target's
# committed inputs, tests/fuzz/corpus/<name> and tests/fuzz/regressions/<name>, as a unit test.
function(halvik_add_fuzzer name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    if(HALVIK_FUZZ)
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
        return()
    endif()
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/fuzz/ReplayMain.cpp)
    add_test(NAME ${name}.inputs COMMAND ${name} ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus/${name}
        ${CMAKE_SOURCE_DIR}/tests/fuzz/regressions/${name})
    set_tests_properties(${name}.inputs PROPERTIES LABELS unit)
endfunction()
