# Installed like a desktop program: the programs in bin, their files (help, the inviting
# parties' pictures, the information text) in share/kormelan, where the program looks for them
# when they are not beside it, and a desktop entry with its icon. "cpack -G DEB" makes the
# Debian package of it.
# Packaging installs what was built (scripts/install builds everything first), so that it does
# not start a build of the tests and benchmarks of its own.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
install(TARGETS Kormelan korcli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/help ${PROJECT_SOURCE_DIR}/resources/HTML
        DESTINATION ${KORMELAN_INSTALL_DATADIR})
install(FILES "${PROJECT_SOURCE_DIR}/resources/Kormelan Informatie.rtf" DESTINATION ${KORMELAN_INSTALL_DATADIR})
install(FILES ${PROJECT_SOURCE_DIR}/resources/kormelan.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/kormelan.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_PACKAGE_NAME kormelan)
set(CPACK_PACKAGE_VENDOR "Valdor")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Jaarrekeningen voor deponering bij de Kamer van Koophandel")
set(CPACK_PACKAGE_INSTALL_DIRECTORY kormelan)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Valdor <info@valdor.nl>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The Qt libraries and plug-ins the programs load (the X11 and offscreen platforms come with
# libqt6gui6), the Dutch standard dialogs and the type that stands in for Arial.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libc6, libstdc++6, libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), libqt6sql6 (>= 6.4), libqt6sql6-sqlite, libqt6printsupport6 (>= 6.4), libqt6svg6, qt6-translations-l10n, fonts-liberation2, libpx0")
include(CPack)
