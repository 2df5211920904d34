# Delay-loaded system DLLs: the loader maps such a DLL, and whatever it pulls in, only when the
# program first calls one of its functions, so the dialog does not wait for DLLs that only the
# Browse button or the upgrade need.
#
# delay_load_library(<target> <dll> <definition>) makes an interface target that links <dll>
# delay-loaded in place of its import library. The export list is taken from the toolchain's own
# import library of that DLL, so every function it declares can be called; dlltool turns the list
# into an import library whose calls go through the C run-time's delay-load helper
# (__delayLoadHelper2).
#
# <definition> is the compile definition under which the DLL's header declares its functions
# without dllimport. Users of the target get it, so that their calls go to the thunks by name
# instead of through the slots: otherwise nothing refers to the thunks, and on i686 section GC
# drops them and leaves their slots empty, a jump to address 0 on the first call.

function(delay_load_library target dll definition)
  set(out "${CMAKE_BINARY_DIR}/delay_load")
  file(MAKE_DIRECTORY "${out}")

  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=lib${dll}.a
                  OUTPUT_VARIABLE import_library OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
  if(NOT IS_ABSOLUTE "${import_library}" OR NOT EXISTS "${import_library}")
    message(FATAL_ERROR "delay_load_library: the toolchain has no import library for ${dll}")
  endif()
  execute_process(COMMAND ${CMAKE_NM} -g --defined-only "${import_library}"
                  OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)

  # A function's thunk is a text symbol; on i686 C names carry a leading underscore, which the
  # module definition leaves out (it keeps the @N of stdcall functions).
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(machine i386)
    set(prefix "_")
    set(kill_at --kill-at)
  else()
    set(machine i386:x86-64)
    set(prefix "")
    set(kill_at "")
  endif()
  string(REGEX MATCHALL "[0-9a-fA-F]+ T ${prefix}[A-Za-z_][A-Za-z0-9_@]*" thunks "${symbols}")
  set(exports "")
  foreach(thunk IN LISTS thunks)
    string(REGEX REPLACE "^[0-9a-fA-F]+ T ${prefix}" "" name "${thunk}")
    string(APPEND exports "  ${name}\n")
  endforeach()
  if(exports STREQUAL "")
    message(FATAL_ERROR "delay_load_library: no functions found in ${import_library}")
  endif()

  file(WRITE "${out}/${dll}.def" "LIBRARY ${dll}.dll\nEXPORTS\n${exports}")
  # --kill-at: the DLL exports the bare name, the program's i686 code calls name@N. dlltool names
  # its symbols after the output's path, so it runs where the output goes: no build folder in them.
  execute_process(COMMAND ${CMAKE_DLLTOOL} --machine ${machine} ${kill_at} --dllname ${dll}.dll
                          --input-def ${dll}.def --output-delaylib lib${dll}_delay.a
                  WORKING_DIRECTORY "${out}" COMMAND_ERROR_IS_FATAL ANY)

  add_library(${target} INTERFACE)
  target_link_libraries(${target} INTERFACE "${out}/lib${dll}_delay.a")
  target_compile_definitions(${target} INTERFACE "${definition}")
endfunction()

# GNU ld links the delay-import descriptors but leaves the header's delay-import directory empty,
# so tools (and the static checks) would not see the delay-loaded DLLs. After the link, this fills
# it in from the link map, behind the null descriptor that ends the table.
function(delay_load_directory target)
  set(map "${CMAKE_CURRENT_BINARY_DIR}/${target}.map")
  target_sources(${target} PRIVATE "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/delay_load_end.cpp")
  target_link_options(${target} PRIVATE "LINKER:-Map=${map}"
                      "LINKER:--undefined=delay_import_descriptors_end")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/delay_load_directory.sh" "$<TARGET_FILE:${target}>"
            "${map}"
    VERBATIM)
endfunction()
