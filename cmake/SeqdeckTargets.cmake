# Shared compile settings and small helpers so that each folder's
# CMakeLists.txt stays a few lines long.

set(SEQDECK_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wno-unused-parameter)
if(SEQDECK_WERROR)
  list(APPEND SEQDECK_WARNINGS -Werror)
endif()

if(SEQDECK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

function(seqdeck_warnings target)
  target_compile_options(${target} PRIVATE ${SEQDECK_WARNINGS})
endfunction()

# seqdeck_library(NAME SOURCES... [DEPENDS libs...])
# A static library of the program. DEPENDS names the libraries below it that
# it uses; nothing may name one above it (src/CMakeLists.txt has the order).
function(seqdeck_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  seqdeck_warnings(${name})
endfunction()

# seqdeck_test(NAME SOURCES... [DEPENDS libs...] [LABELS label])
# One label: the discovered tests cannot carry a list. ctest -L takes a
# regular expression, so "fm_e2e" is also found by -L fm.
# A GoogleTest executable whose cases CTest discovers one by one.
function(seqdeck_test name)
  # RESOURCE_LOCK: tests that must not run beside each other (one X server
  # each, started at the same moment, can pick the same display).
  cmake_parse_arguments(ARG "" "RESOURCE_LOCK" "SOURCES;DEPENDS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    SEQDECK_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    SEQDECK_PROGRAM_DIR="${SEQDECK_PROGRAM_DIR}"
    SEQDECK_SHARED_DIR="${CMAKE_SOURCE_DIR}/../shared")
  seqdeck_warnings(${name})
  # Test code is compiled without optimisation: it halves the build, and the
  # tests run in seconds either way.
  target_compile_options(${name} PRIVATE -O0)
  set(properties LABELS "${ARG_LABELS}")
  if(ARG_RESOURCE_LOCK)
    list(APPEND properties RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()

# Adds every immediate subfolder of the current folder that has a CMakeLists.txt,
# so that a new area of the program needs no edit of its parent.
function(seqdeck_add_subfolders)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
