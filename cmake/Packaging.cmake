# The Debian package for users, built with `cpack -G DEB` in the build
# directory. It holds what the install rules put in place (the program, its
# desktop entry and its icon), its manual page, and the copyright and
# changelog every Debian package carries; the shared libraries it needs become its dependencies.
include(GNUInstallDirs)

set(STREICHER_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/streicher)
# The project's version is the package's and the manual page's; the
# changelog's newest entry must be about it.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^streicher \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/changelog's newest entry is not about version ${PROJECT_VERSION}: ${newest}")
endif()
configure_file(${PROJECT_SOURCE_DIR}/packaging/streicher.1.in ${PROJECT_BINARY_DIR}/packaging/streicher.1 @ONLY)
# Debian wants the changelog and the manual page compressed, and without a
# time stamp so that every build of one version gives the same package.
foreach(document ${PROJECT_SOURCE_DIR}/packaging/changelog ${PROJECT_BINARY_DIR}/packaging/streicher.1)
    get_filename_component(name ${document} NAME)
    execute_process(
        COMMAND gzip -9 -n -c ${document}
        OUTPUT_FILE ${PROJECT_BINARY_DIR}/packaging/${name}.gz
        COMMAND_ERROR_IS_FATAL ANY)
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${PROJECT_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${STREICHER_DOC_DIR})
install(FILES ${PROJECT_BINARY_DIR}/packaging/streicher.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME streicher)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Streicher maintainers <maintainers@users.noreply.c-seed-2a49a248.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "disc bouncing over the whole screen")
set(CPACK_PACKAGE_DESCRIPTION
    "A tiny green window with one push button, Sauron. A click on it sets a\n"
    "disc, 60 pixels across, bouncing over the whole primary screen, on top of\n"
    "every window, drawn with an exclusive-or mix. A press on the window stops\n"
    "the disc, and further presses show or hide it again.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
