# The programs that the build runs to write files it installs: the manual pages' writer and, with
# the dialog, the icons' painter. They run on the build machine. A tree of another architecture
# builds them for the build machine as well, from the same sources, in a tree of their own (which
# builds nothing else; inside it unless TAVI_GENERATORS_TREE names one that trees of the same
# programs, built one after the other, share), and runs them from there, never under its emulator.
# TAVI_RUN_<program> is the command that runs one; a custom command that runs it also depends on
# it and on TAVI_GENERATORS_BUILT.
option(TAVI_GENERATORS_ONLY "Build only the programs that write files the build installs" OFF)
set(TAVI_GENERATORS tavi_man_page)
if(NOT TAVI_TERMINAL_ONLY)
  list(APPEND TAVI_GENERATORS tavi_desktop_icons)
endif()

if(NOT CMAKE_CROSSCOMPILING)
  foreach(program IN LISTS TAVI_GENERATORS)
    set(TAVI_RUN_${program} ${program})
  endforeach()
  set(TAVI_GENERATORS_BUILT)
  return()
endif()

include(ExternalProject)
set(TAVI_GENERATORS_TREE "${CMAKE_BINARY_DIR}/generators"
    CACHE PATH "The build machine's tree of the programs that write files the build installs")
set(tree "${TAVI_GENERATORS_TREE}")
set(programs)
foreach(program IN LISTS TAVI_GENERATORS)
  set(TAVI_RUN_${program} "${tree}/bin/${program}")
  list(APPEND programs "${TAVI_RUN_${program}}")
endforeach()
if(CMAKE_GENERATOR MATCHES "Makefiles")
  set(build_programs $(MAKE) ${TAVI_GENERATORS})  # within the jobs that make was given
else()
  set(build_programs "${CMAKE_COMMAND}" --build <BINARY_DIR> --target ${TAVI_GENERATORS})
endif()
# Not shipped: no hardening.
ExternalProject_Add(generators
  SOURCE_DIR "${PROJECT_SOURCE_DIR}"
  BINARY_DIR "${tree}"
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DTAVI_GENERATORS_ONLY=ON
             -DTAVI_TERMINAL_ONLY=${TAVI_TERMINAL_ONLY} -DTAVI_HARDENED=OFF
             "-DCMAKE_RUNTIME_OUTPUT_DIRECTORY=${tree}/bin"
  BUILD_COMMAND ${build_programs}
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${programs}
  INSTALL_COMMAND "")
set(TAVI_GENERATORS_BUILT generators)
