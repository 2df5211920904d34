# Cross build of the Linux programs for 32-bit ARM (hard float) with Debian's cross compiler. The
# architecture's libraries (multiarch, under /usr/lib/arm-linux-gnueabihf) are found beside the
# host's; the tests the tree builds run under qemu-user (its generators are built for the build
# machine: cmake/generators.cmake).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
# pkg-config reads the architecture's own files (GTK's, for the dialog) and the shared ones.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/arm-linux-gnueabihf/pkgconfig:/usr/share/pkgconfig)
# Over the architecture's own loader and libraries (multiarch, the packages' dependencies): the
# cross toolchain's copies under /usr/arm-linux-gnueabihf are of another release, and one's
# loader with the other's C library hangs. Cached, so that the native tree, which runs this tree's
# programs in its tests, reads it too.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm CACHE STRING "Runs this tree's programs")
set(TAVI_DEBIAN_ARCHITECTURE armhf)
