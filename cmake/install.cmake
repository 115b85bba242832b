# What `cmake --install` puts under the prefix: libvxfrpcs shared (with its soname) and static,
# the public headers, a CMake package (find_package(vxfrpcs) -> vxfrpcs::vxfrpcs), a pkg-config
# file, our PC Support with the hosts as loadable modules, vxfr and its man page. Every path is relative to the prefix, so --prefix moves it all.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS vxfrpcs vxfrpcs_static EXPORT vxfrpcsTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/vxfrpcs DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        FILES_MATCHING PATTERN "*.h")
install(TARGETS vxfr RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Our PC Support and the hosts, where the shared library looks for its modules: the one shared
# object under the four module names.
install(TARGETS vxfrpcs_runtime LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/vxfrpcs)
foreach(module ehnappc ehntfw ehndtw nsdtw)
  install(CODE "execute_process(COMMAND \${CMAKE_COMMAND} -E create_symlink libvxfrpcs-pcsupport.so
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/vxfrpcs/${module}.so\")")
endforeach()

set(VXFRPCS_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/vxfrpcs)
install(EXPORT vxfrpcsTargets NAMESPACE vxfrpcs:: DESTINATION ${VXFRPCS_CMAKE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/vxfrpcsConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/vxfrpcsConfig.cmake
                              INSTALL_DESTINATION ${VXFRPCS_CMAKE_DIR})
# Until 1.0 a minor version may change the interface.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/vxfrpcsConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/vxfrpcsConfig.cmake ${PROJECT_BINARY_DIR}/vxfrpcsConfigVersion.cmake
        DESTINATION ${VXFRPCS_CMAKE_DIR})

# The pkg-config file finds the prefix from where it lies.
file(RELATIVE_PATH VXFRPCS_PC_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" VXFRPCS_PC_PREFIX "${VXFRPCS_PC_PREFIX}")
# A static link from C needs the C++ runtime and the maths library that the library's objects use.
set(VXFRPCS_PC_PRIVATE_LIBS " -lstdc++ -lm")
foreach(library ${CMAKE_DL_LIBS})
  string(APPEND VXFRPCS_PC_PRIVATE_LIBS " -l${library}")
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/vxfrpcs.pc.in ${PROJECT_BINARY_DIR}/vxfrpcs.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/vxfrpcs.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The man page is vxfr's own help, its commands' included, so it cannot fall behind the options.
find_program(HELP2MAN help2man REQUIRED)
set(VXFR_MAN_PAGE ${PROJECT_BINARY_DIR}/vxfr.1)
set(VXFR_MAN_COMMANDS ${PROJECT_BINARY_DIR}/vxfr-commands.h2m)
add_custom_command(OUTPUT ${VXFR_MAN_PAGE}
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/vxfr-man-commands.sh $<TARGET_FILE:vxfr> ${VXFR_MAN_COMMANDS}
  COMMAND ${HELP2MAN} --no-info --section=1
          "--name=move data between PC files and an AS/400 style host"
          --include=${VXFR_MAN_COMMANDS} --output=${VXFR_MAN_PAGE} $<TARGET_FILE:vxfr>
  DEPENDS vxfr ${CMAKE_CURRENT_LIST_DIR}/vxfr-man-commands.sh
  COMMENT "Writing the vxfr man page from its help")
add_custom_target(vxfr_man_page ALL DEPENDS ${VXFR_MAN_PAGE})
install(FILES ${VXFR_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
