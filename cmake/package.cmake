# `cpack -G DEB` (or `make deb`): one Debian package of what `cmake --install` puts in place,
# under /usr, with the shared libraries it needs found by dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME vxfrpcs)
set(CPACK_PACKAGE_VENDOR "vxfrpcs")
set(CPACK_PACKAGE_CONTACT "vxfrpcs maintainers <vxfrpcs@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "file transfer between PC files and an AS/400 style host")
set(CPACK_PACKAGE_DESCRIPTION
    "libvxfrpcs (shared and static, with headers, a CMake package and a pkg-config file) and vxfr, its command-line application with an embedded SQLite host.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The shared library's shlibs file and the ldconfig trigger.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_GENERATOR DEB)
include(CPack)
