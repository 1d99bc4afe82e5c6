# Project-wide helpers: one static library per folder, one GoogleTest
# executable per library, benchmarks behind PELLIX_BENCH.

# A file of this project spends most of its compile time on the headers it
# includes (the standard library, GoogleTest and the framework's templates),
# not on its own code. UNITY compiles a target's files in batches, one
# translation unit a batch, so those headers are parsed and instantiated once
# a batch. Files of a batch share one scope: a test file keeps its file-local
# names in a namespace named after the file (docs/conventions.md); in a
# library, a file-local name that two files define differently is renamed for
# what it answers. PELLIX_UNITY=OFF compiles every file alone, to check that
# each still includes what it uses.
option(PELLIX_UNITY "Compile the targets that opt in by batches of files" ON)
set(PELLIX_UNITY_BATCH_SIZE 8 CACHE STRING "Files a batch of a UNITY target")

# A UNITY test program's own files compile at -O1; the libraries it tests
# keep the build type's level. At -O1 and across a batch g++ 12 warns of
# members "maybe used uninitialized" inside std::optional, std::variant and
# std::function moves where nothing is, so that warning is off for them.
set(PELLIX_TEST_OPTIMIZATION -O1 CACHE STRING "Optimisation flag of the UNITY test programs' own files")

# The UNITY test programs also share precompiled headers: GoogleTest, the
# standard library and fmt. They are built once, by the program vuro-test-pch,
# with the flags every UNITY test program compiles with, so g++ accepts them
# everywhere (-Winvalid-pch turns a refused one into an error under
# PELLIX_WERROR). Only headers from outside the project go in: an edit to a
# project header would otherwise rebuild every test program. The Qt test
# programs go without: with the Qt Widgets headers precompiled as well, their
# batches cost more than they saved.
option(PELLIX_PCH "Precompile the headers the UNITY test programs share" ON)
set(PELLIX_TEST_PCH_HEADERS
  <gtest/gtest.h> <gmock/gmock.h> <fmt/format.h>
  <algorithm> <array> <atomic> <chrono> <cmath> <condition_variable> <cstdint>
  <cstdlib> <deque> <expected> <filesystem> <fstream> <functional> <limits> <map>
  <memory> <mutex> <optional> <set> <span> <sstream> <string> <string_view>
  <thread> <unordered_map> <utility> <variant> <vector>)

function(vuro_test_flags target)
  target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:${PELLIX_TEST_OPTIMIZATION}> -Wno-maybe-uninitialized)
endfunction()

function(vuro_test_pch target)
  if(NOT PELLIX_PCH)
    return()
  endif()
  if(NOT TARGET vuro-test-pch)
    find_package(fmt REQUIRED)
    # An executable, so the headers are compiled with the test programs'
    # -fPIE; g++ refuses a header precompiled with -fPIC for them.
    add_executable(vuro-test-pch EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/cmake/test_pch.cpp)
    target_link_libraries(vuro-test-pch PRIVATE GTest::gtest GTest::gmock vuro-fmt)
    vuro_test_flags(vuro-test-pch)
    target_precompile_headers(vuro-test-pch PRIVATE ${PELLIX_TEST_PCH_HEADERS})
  endif()
  target_precompile_headers(${target} REUSE_FROM vuro-test-pch)
endfunction()

function(vuro_unity target)
  if(PELLIX_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON
                          UNITY_BUILD_BATCH_SIZE ${PELLIX_UNITY_BATCH_SIZE})
  endif()
endfunction()

# vuro_library(<name> SOURCES ... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...] [UNITY])
# The folder's include/ directory is public.
function(vuro_library name)
  cmake_parse_arguments(ARG "UNITY" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                                     PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  if(ARG_UNITY)
    vuro_unity(${name})
  endif()
endfunction()

# vuro_module(<module> LOADED_BY <library> DEFINE <prefix> EXPORTS <version script>)
# A MODULE target the library loads on first use (vuro/base/module.hpp):
# built into the build tree's lib/<project>/ and installed there, beside
# the program's folder, so the same relative path finds it from either. The
# library gets <prefix>_FROM_PROGRAM, that path from the program's folder,
# and <prefix>_BUILT, the module in the build tree. The module exports what
# the version script names alone, and takes nothing from the program: -z
# defs keeps it so where no sanitizer runtime is left for the program to
# bring.
function(vuro_module module)
  cmake_parse_arguments(ARG "" "LOADED_BY;DEFINE;EXPORTS" "" ${ARGN})
  target_link_options(${module} PRIVATE "LINKER:--version-script=${ARG_EXPORTS}")
  set_target_properties(${module} PROPERTIES LINK_DEPENDS ${ARG_EXPORTS})
  if(NOT PELLIX_SANITIZE)
    target_link_options(${module} PRIVATE "LINKER:-z,defs")
  endif()
  include(GNUInstallDirs)
  set(dir ${CMAKE_INSTALL_LIBDIR}/${PROJECT_NAME})
  set_target_properties(${module} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${dir})
  install(TARGETS ${module} LIBRARY DESTINATION ${dir})
  file(RELATIVE_PATH from_program ${CMAKE_INSTALL_FULL_BINDIR}
       ${CMAKE_INSTALL_FULL_LIBDIR}/${PROJECT_NAME}/${CMAKE_SHARED_MODULE_PREFIX}${module}${CMAKE_SHARED_MODULE_SUFFIX})
  target_compile_definitions(${ARG_LOADED_BY} PRIVATE
    ${ARG_DEFINE}_FROM_PROGRAM="${from_program}"
    ${ARG_DEFINE}_BUILT="$<TARGET_FILE:${module}>")
  add_dependencies(${ARG_LOADED_BY} ${module})
endfunction()

# vuro_test(<name> SOURCES ... DEPS ... [ENVIRONMENT ...] [QT] [UNITY] [COST <seconds>])
# Registers one CTest test that runs the whole GoogleTest executable.
# COST is about how long the program runs alone: ctest -j starts the longest
# first, so a run on few cores does not end waiting on one long program.
# QT sets the environment native-layer tests need (no X server). The web
# engine's sandbox is switched off by the tests themselves, and only when
# they run as root, where the engine refuses to start with it.
function(vuro_test name)
  cmake_parse_arguments(ARG "QT;UNITY" "COST" "SOURCES;DEPS;ENVIRONMENT" ${ARGN})
  if(NOT ARG_SOURCES)
    return()  # a library whose tests are not written yet
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} vuro-testing GTest::gtest GTest::gmock vuro-test-main)
  add_test(NAME ${name} COMMAND ${name})
  if(ARG_COST)
    set_tests_properties(${name} PROPERTIES COST ${ARG_COST})
  endif()
  if(ARG_UNITY)
    vuro_unity(${name})
    vuro_test_flags(${name})
    if(NOT ARG_QT)
      vuro_test_pch(${name})
    endif()
  endif()
  # A crash writes every thread's stack, as the flows' programs do.
  set(env ${ARG_ENVIRONMENT} VURO_CRASH_THREADS=1)
  if(ARG_QT)
    list(APPEND env QT_QPA_PLATFORM=offscreen
                    XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/test-runtime)
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/test-runtime)
    file(CHMOD ${CMAKE_BINARY_DIR}/test-runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}")
endfunction()

# vuro_bench(<name> SOURCES ... DEPS ...): built only with PELLIX_BENCH=ON.
function(vuro_bench name)
  if(NOT PELLIX_BENCH)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
endfunction()

# vuro_fuzz(<name> SOURCES ... DEPS ... [INSTRUMENT ...]): a libFuzzer target,
# built only with PELLIX_FUZZ=ON (needs clang). The libraries in INSTRUMENT are
# compiled with coverage so the fuzzer sees inside them.
function(vuro_fuzz name)
  if(NOT PELLIX_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;INSTRUMENT" ${ARGN})
  foreach(lib IN LISTS ARG_INSTRUMENT)
    target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link,address,undefined)
  endforeach()
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
endfunction()
