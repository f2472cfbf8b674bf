# Helpers shared by every folder's CMakeLists.

# tessaron_test_headers(<target>)
# The target's sources use the tests' precompiled headers (testing/CMakeLists.txt).
function(tessaron_test_headers target)
  target_precompile_headers(${target} REUSE_FROM tessaron_test_pch)
  # GCC 12 takes the standard library's code from precompiled headers for ours, and reports
  # std::string copies in it as out of bounds where nothing is (its known false positives).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow
                                             -Wno-stringop-overread)
  endif()
endfunction()

# tessaron_test_executable(<target> <libs> <modules>)
# Links a test executable with the shared entry point (testing/test_main.cpp, compiled once)
# and a generated one-line file naming the COM modules it registers before its tests run.
function(tessaron_test_executable target libs modules)
  target_link_libraries(${target} PRIVATE ${libs} tessaron_test_main)
  tessaron_test_headers(${target})
  set(paths "")
  foreach(m ${modules})
    list(APPEND paths "$<TARGET_FILE:${m}>")
    add_dependencies(${target} ${m})
  endforeach()
  list(JOIN paths ":" joined)
  set(file "${CMAKE_CURRENT_BINARY_DIR}/${target}_modules.cpp")
  file(GENERATE OUTPUT "${file}" CONTENT "extern const char kTestModules[] = \"${joined}\";\n")
  target_sources(${target} PRIVATE "${file}")
  set_source_files_properties("${file}" TARGET_DIRECTORY ${target} PROPERTIES
                              SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# tessaron_test(<name> SOURCES <files...> LIBS <targets...> MODULES <com module targets...>)
# A GoogleTest executable whose every test runs in a fresh temporary registry, settings
# folder and working folder (see testing/test_main.cpp). The COM modules named are
# registered into that registry before the tests run, as an installation would. Its sources
# use the tests' precompiled headers.
function(tessaron_test name)
  if(NOT TESSARON_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;MODULES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  tessaron_test_executable(${name} "${T_LIBS}" "${T_MODULES}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
endfunction()

# tessaron_fuzz(<name> SOURCES <files...> LIBS <targets...>)
# A libFuzzer target, built only with TESSARON_FUZZ (in the same build as the sanitized tests);
# the target fuzz_all builds them all.
function(tessaron_fuzz name)
  if(NOT TESSARON_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  if(NOT TARGET fuzz_all)
    add_custom_target(fuzz_all)
  endif()
  add_dependencies(fuzz_all ${name})
  set_property(GLOBAL APPEND PROPERTY TESSARON_FUZZ_TARGETS ${name})
endfunction()

# tessaron_bench(<name> SOURCES <files...> LIBS <targets...>)
# A Google Benchmark executable with the shared entry point of bench/bench_main.cpp.
function(tessaron_bench name)
  if(NOT TESSARON_BENCH OR TESSARON_FUZZ)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} bench_main)
endfunction()

# tessaron_soname(<variable> <library>): the run-time name of a system library (libcairo.so.2
# for cairo), as dlopen takes it, from the file its development link names.
function(tessaron_soname variable library)
  find_library(TESSARON_LIBRARY_${library} NAMES ${library} REQUIRED)
  get_filename_component(file ${TESSARON_LIBRARY_${library}} REALPATH)
  get_filename_component(file ${file} NAME)
  string(REGEX MATCH "^lib.+\\.so\\.[0-9]+" soname ${file})
  if(NOT soname)
    message(FATAL_ERROR "no run-time name for ${library} (${file})")
  endif()
  set(${variable} ${soname} PARENT_SCOPE)
endfunction()

# tessaron_com_module(<target>)
# Registers a COM in-process server into the build's registry after each build of it. The
# module exports only its four entry points (com_module.map): its own code binds inside it, so
# that loading it resolves no symbol of its own by name and maps no table of its names.
function(tessaron_com_module target)
  set_target_properties(${target} PROPERTIES PREFIX "lib"
                        LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/com_module.map)
  target_link_options(${target} PRIVATE
                      "LINKER:--version-script=${PROJECT_SOURCE_DIR}/cmake/com_module.map")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E env KESTRIN_REGISTRY=${TESSARON_REGISTRY}
            $<TARGET_FILE:regsvr> $<TARGET_FILE:${target}>
    COMMENT "Registering ${target}"
    VERBATIM)
  add_dependencies(${target} regsvr)
endfunction()

# The ctest timeout of a desktop test: a backstop against a hang only, since each of its waits
# has a deadline of its own (testing/deadline.h) that TESSARON_DEADLINE_SCALE may raise.
set(TESSARON_DESKTOP_TIMEOUT 900)

# tessaron_desktop_test(<name> SOURCES <files...> LIBS <targets...> MODULES <com modules...>
#                       SUITES <GoogleTest suites...> [ENVIRONMENT <VAR=value...>])
# A GoogleTest executable of the desktop front end, in the sandbox of tessaron_test. Each
# suite is one ctest test labelled "desktop" that runs under a display of its own
# (scripts/xvfb-test) and is skipped where xvfb-run is missing.
function(tessaron_desktop_test name)
  if(NOT TESSARON_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;MODULES;SUITES;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  tessaron_test_executable(${name} "${T_LIBS}" "${T_MODULES}")
  target_compile_definitions(${name} PRIVATE "TESSARON_SOURCE_DIR=\"${PROJECT_SOURCE_DIR}\"")
  foreach(suite ${T_SUITES})
    add_test(NAME ${name}.${suite}
             COMMAND ${PROJECT_SOURCE_DIR}/scripts/xvfb-test $<TARGET_FILE:${name}>
                     --gtest_filter=${suite}.*)
    set_tests_properties(${name}.${suite} PROPERTIES LABELS desktop SKIP_RETURN_CODE 77
                         TIMEOUT ${TESSARON_DESKTOP_TIMEOUT}
                         ENVIRONMENT "NO_AT_BRIDGE=1;${T_ENVIRONMENT}")
  endforeach()
endfunction()
