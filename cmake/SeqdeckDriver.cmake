# seqdeck_driver(NAME SOURCES src... [DEPENDS libs...] [OUTPUT_DIRECTORY dir] [NO_SIGNATURE])
#
# Builds a driver module NAME.drv (an ELF shared object, C or C++) into the
# program directory, or into OUTPUT_DIRECTORY for test-only modules. The
# module gets the "QTDR" signature section (NO_SIGNATURE leaves it out, for
# tests of the loader) and exports only what QTDR_EXPORT marks. DEPENDS are
# linked into the module (static libraries built with position-independent
# code, as every library of this build is). A driver
# links nothing of the host: it reaches the PC through the service table in
# its image record (src/drivers/abi/qtdr_driver.h). The target is drv_NAME.
set(SEQDECK_DRIVER_SIGNATURE_SOURCE ${CMAKE_SOURCE_DIR}/src/drivers/abi/qtdr_signature.c)

function(seqdeck_driver name)
  cmake_parse_arguments(ARG "NO_SIGNATURE" "OUTPUT_DIRECTORY" "SOURCES;DEPENDS" ${ARGN})
  if(NOT ARG_OUTPUT_DIRECTORY)
    set(ARG_OUTPUT_DIRECTORY ${SEQDECK_PROGRAM_DIR})
  endif()
  set(sources ${ARG_SOURCES})
  if(NOT ARG_NO_SIGNATURE)
    list(APPEND sources ${SEQDECK_DRIVER_SIGNATURE_SOURCE})
  endif()
  set(target drv_${name})
  add_library(${target} MODULE ${sources})
  set_target_properties(${target} PROPERTIES
    PREFIX "" OUTPUT_NAME ${name} SUFFIX ".drv"
    LIBRARY_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIRECTORY}
    C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${target} PRIVATE ${ARG_DEPENDS})
  seqdeck_warnings(${target})
  # Unique symbols would keep a C++ module mapped after dlclose, and a driver
  # must start from its built-in defaults each time it is loaded.
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-fno-gnu-unique>)
  if(NOT SEQDECK_SANITIZE)
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()
