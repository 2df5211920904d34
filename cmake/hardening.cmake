# The native programs and everything beside them in the tree are built as Debian builds its
# packages with every hardening feature on: the flags that dpkg-buildflags gives under
# hardening=+all (format checks, _FORTIFY_SOURCE, the strong stack protector, full RELRO with
# immediate binding), position-independent executables, and the stack-clash and control-flow
# protection that newer versions of dpkg add to the same set and Debian 12's does not yet know.
# Taken after the configuration's own flags, so they are the ones that hold (-O2 among them).
# The sanitized tree keeps its own flags: the sanitizers check what the hardening would.
option(TAVI_HARDENED "Build with Debian's hardening flags (dpkg-buildflags, hardening=+all)" ON)
if(NOT TAVI_HARDENED OR TAVI_SANITIZED)
  return()
endif()

find_program(TAVI_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT TAVI_DPKG_BUILDFLAGS)
  message(WARNING "no dpkg-buildflags (dpkg-dev): the programs are built without hardening")
  return()
endif()

# In the source tree, so that the -ffile-prefix-map it gives maps the sources to "." as in a
# package build.
# A tree of another architecture (its toolchain file names it) takes that architecture's flags.
set(host_architecture)
if(TAVI_DEBIAN_ARCHITECTURE)
  set(host_architecture DEB_HOST_ARCH=${TAVI_DEBIAN_ARCHITECTURE})
endif()
function(tavi_dpkg_buildflags kind out)
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${host_architecture}
            "${TAVI_DPKG_BUILDFLAGS}" --get ${kind}
    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

tavi_dpkg_buildflags(CPPFLAGS cppflags)
tavi_dpkg_buildflags(CXXFLAGS cxxflags)
tavi_dpkg_buildflags(LDFLAGS ldflags)
add_compile_options(${cppflags} ${cxxflags})
add_link_options(${ldflags})

set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)

include(CheckCXXCompilerFlag)
set(extra -fstack-clash-protection)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  list(APPEND extra -fcf-protection)
endif()
foreach(flag IN LISTS extra)
  string(MAKE_C_IDENTIFIER "TAVI_HAS${flag}" known)
  check_cxx_compiler_flag(${flag} ${known})
  if(NOT ${known})
    message(FATAL_ERROR "the compiler does not take ${flag}, part of the hardened build")
  endif()
  add_compile_options(${flag})
endforeach()
