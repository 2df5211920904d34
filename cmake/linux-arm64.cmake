# Cross build of the Linux programs for 64-bit ARM with Debian's cross compiler. The
# architecture's libraries (multiarch, under /usr/lib/aarch64-linux-gnu) are found beside the host's;
# the tests the tree builds run under qemu-user (its generators are built for the build machine:
# cmake/generators.cmake).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# pkg-config reads the architecture's own files (GTK's, for the dialog) and the shared ones.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
# Over the architecture's own loader and libraries (multiarch, the packages' dependencies): the
# cross toolchain's copies under /usr/aarch64-linux-gnu are of another release, and one's loader with
# the other's C library hangs. Cached, so that the native tree, which runs this tree's programs in
# its tests, reads it too.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 CACHE STRING "Runs this tree's programs")
set(TAVI_DEBIAN_ARCHITECTURE arm64)
