# The Debian package, made by CPack from the install rules (VantorraInstall.cmake): cpack -G DEB in a build
# folder. scripts/build-deb.sh configures one with Debian's layout for games (the program in /usr/games, the
# content in /usr/share/games/vantorra) and Debian's compiler flags, and builds the package there. The
# package's dependencies are computed from the program's libraries (dpkg-shlibdeps).

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantorra)
set(CPACK_PACKAGE_VENDOR Quillmoss)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Quillmoss <games@quillmoss.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "single-player 3D arcade racing game (demo edition)")
set(CPACK_PACKAGE_DESCRIPTION
  "Vantorra is an arcade racing game for X11 desktops. You drive one car along ten short tracks, from the start gate to the finish line, against gold, silver and bronze target times, past exploding barrels, sticks of TNT, cannons, rocket launchers, mines, oil spills and spike strips. Your best run races beside you as a ghost. This is the demo edition.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.quillmoss.example/vantorra/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The OpenGL driver is loaded when the window opens, not linked, so the computed dependencies lack it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri, libglx-mesa0")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Only what cmake --install writes: CPack's default would also package every other build of the project.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};ALL;/")
include(CPack)
