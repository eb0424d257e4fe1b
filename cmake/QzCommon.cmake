# Settings and helpers shared by every target of the tree.

add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-Wall> $<$<COMPILE_LANGUAGE:C,CXX>:-Wextra>)

if(QZ_SANITIZE STREQUAL "address")
  set(_qz_san -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
elseif(QZ_SANITIZE STREQUAL "thread")
  set(_qz_san -fsanitize=thread -fno-omit-frame-pointer)
elseif(NOT QZ_SANITIZE STREQUAL "")
  message(FATAL_ERROR "QZ_SANITIZE must be empty, address or thread (got '${QZ_SANITIZE}')")
endif()
if(_qz_san)
  foreach(flag IN LISTS _qz_san)
    add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:${flag}>)
  endforeach()
  add_link_options(${_qz_san})
endif()

if(QZ_WITH_CUDA)
  # Real code for Turing and Ampere, PTX of Ampere for everything newer. Set
  # before the language is enabled, which would otherwise store the
  # compiler's own default.
  if(NOT DEFINED CACHE{CMAKE_CUDA_ARCHITECTURES})
    set(CMAKE_CUDA_ARCHITECTURES "75-real;80" CACHE STRING "CUDA architectures")
  endif()
  enable_language(CUDA)
  set(CMAKE_CUDA_STANDARD 17)
  set(CMAKE_CUDA_STANDARD_REQUIRED ON)
  set(CMAKE_CUDA_RUNTIME_LIBRARY Static)
  find_package(CUDAToolkit REQUIRED)
  add_compile_definitions(QZ_WITH_CUDA=1)
endif()

# The GenICam reference material that some tests read (the GenApi schemas for
# xmllint, third-party description documents); it is not part of the tree.
# Default: the folder ../shared/genicam beside the checkout when it exists.
# Empty: the tests that need it are skipped.
if(NOT DEFINED CACHE{QZ_GENICAM_REFERENCE_DIR})
  get_filename_component(_qz_reference ${CMAKE_SOURCE_DIR}/../shared/genicam ABSOLUTE)
  if(NOT IS_DIRECTORY ${_qz_reference})
    set(_qz_reference "")
  endif()
  set(QZ_GENICAM_REFERENCE_DIR "${_qz_reference}" CACHE PATH
      "Folder of the GenICam reference files the tests read (GenApi schemas, third-party documents); empty: those tests are skipped")
endif()
if(QZ_GENICAM_REFERENCE_DIR STREQUAL "")
  message(STATUS "QZ_GENICAM_REFERENCE_DIR is empty: the tests that need the GenICam reference files are skipped")
elseif(NOT IS_DIRECTORY "${QZ_GENICAM_REFERENCE_DIR}")
  message(FATAL_ERROR "QZ_GENICAM_REFERENCE_DIR names no folder: '${QZ_GENICAM_REFERENCE_DIR}'")
endif()

# qz_use_genicam_reference(<target>)
# Gives the target the reference folder as QZ_GENICAM_REFERENCE_DIR (a string,
# empty when there is none).
function(qz_use_genicam_reference target)
  target_compile_definitions(${target} PRIVATE QZ_GENICAM_REFERENCE_DIR="${QZ_GENICAM_REFERENCE_DIR}")
endfunction()

# qz_add_schema_test(<test name> <document>)
# Validates a description document against the GenApi 1.1 schema of the
# reference folder; skipped when there is none.
function(qz_add_schema_test test document)
  if(QZ_GENICAM_REFERENCE_DIR STREQUAL "")
    add_test(NAME ${test} COMMAND ${CMAKE_COMMAND} -E echo
      "Skipped: needs GenApiSchema_Version_1_1.xsd; configure with -DQZ_GENICAM_REFERENCE_DIR=<folder>")
    set_tests_properties(${test} PROPERTIES SKIP_REGULAR_EXPRESSION "^Skipped: ")
  else()
    add_test(NAME ${test}
      COMMAND xmllint --noout --schema ${QZ_GENICAM_REFERENCE_DIR}/GenApiSchema_Version_1_1.xsd ${document})
  endif()
  qz_test_timeout(timeout "" "")
  set_tests_properties(${test} PROPERTIES TIMEOUT ${timeout})
endfunction()

# Time limits of the tests, in seconds: a test that hangs fails once its
# limit has passed instead of holding the suite. A case gets
# QZ_TEST_TIMEOUT, a case labelled "stress" QZ_STRESS_TEST_TIMEOUT, unless
# its executable names a limit of its own (TIMEOUT, for cases that need
# more). The limits are those of a plain build on a busy machine; a
# sanitizer build multiplies them by what its instrumentation costs at the
# most (QZ_TEST_TIMEOUT_FACTOR).
set(QZ_TEST_TIMEOUT 60 CACHE STRING "Time limit of a test case in seconds")
set(QZ_STRESS_TEST_TIMEOUT 120 CACHE STRING "Time limit of a stress test case in seconds")
if(QZ_SANITIZE STREQUAL "address")
  set(_qz_timeout_factor 3)
elseif(QZ_SANITIZE STREQUAL "thread")
  set(_qz_timeout_factor 5)
else()
  set(_qz_timeout_factor 1)
endif()
set(QZ_TEST_TIMEOUT_FACTOR ${_qz_timeout_factor} CACHE STRING
    "Factor of the test time limits (3 under AddressSanitizer, 5 under ThreadSanitizer)")

# The limit of a test: `seconds` when given, else the default of its labels;
# times the factor of the build.
function(qz_test_timeout out seconds labels)
  if(seconds)
    set(limit ${seconds})
  elseif("stress" IN_LIST labels)
    set(limit ${QZ_STRESS_TEST_TIMEOUT})
  else()
    set(limit ${QZ_TEST_TIMEOUT})
  endif()
  math(EXPR limit "${limit} * ${QZ_TEST_TIMEOUT_FACTOR}")
  set(${out} ${limit} PARENT_SCOPE)
endfunction()

# qz_add_test(<name> SOURCES ... [LIBS ...] [LABELS ...] [ENVIRONMENT ...] [TIMEOUT <seconds>])
# One GoogleTest executable, linked with the shared test support
# (testing/support); every test case becomes its own CTest entry, with the
# time limit of qz_test_timeout.
# Cases named OwnProcess_... are left out: they run through qz_add_process_test.
function(qz_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} qz_test_support GTest::gtest GTest::gtest_main GTest::gmock)
  qz_test_timeout(timeout "${T_TIMEOUT}" "${T_LABELS}")
  set(props TIMEOUT ${timeout})
  if(T_LABELS)
    list(APPEND props LABELS "${T_LABELS}")
  endif()
  if(T_ENVIRONMENT)
    list(APPEND props ENVIRONMENT "${T_ENVIRONMENT}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST TEST_FILTER "-*.OwnProcess_*"
                       PROPERTIES ${props})
endfunction()

# qz_add_process_test(<test name> <executable> FILTER <gtest filter> [ENVIRONMENT ...] [LABELS ...]
#                     [TIMEOUT <seconds>])
# Runs the selected cases of an existing test executable in a process of their own
# with the given environment (for settings that are read once per process);
# the cases are named OwnProcess_... (testing/support/own_process.h), and
# QZ_TEST_OWN_PROCESS tells them that they run so. The time limit is that of
# qz_test_timeout, for all selected cases together.
function(qz_add_process_test test exe)
  cmake_parse_arguments(T "" "FILTER;TIMEOUT" "ENVIRONMENT;LABELS" ${ARGN})
  add_test(NAME ${test} COMMAND ${exe} --gtest_filter=${T_FILTER})
  set(environment QZ_TEST_OWN_PROCESS=1 ${T_ENVIRONMENT})
  qz_test_timeout(timeout "${T_TIMEOUT}" "${T_LABELS}")
  set_tests_properties(${test} PROPERTIES TIMEOUT ${timeout} ENVIRONMENT "${environment}")
  if(T_LABELS)
    set_tests_properties(${test} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()
