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
set(CPACK_PACKAGE_DESCRIPTION [[
Vantorra is a single-player arcade racing game for X11 desktops. You drive
one car along ten short tracks built from track tiles, from the start gate to
the finish line, against gold, silver and bronze target times, and for a
perfect run that takes no damage and no penalty.

Exploding barrels, sticks of TNT, nuclear bombs, cannons, rocket launchers,
proximity mines, oil spills, spike strips, dominoes, plank barriers, tire
stacks and moving blockers stand in the way. The car has three shells per
attempt and sheds body panels when it is hit. Your best run races beside you
as a ghost, and finishing a track unlocks the next.

This is the demo edition. It needs OpenGL 3.2, from a graphics driver or from
Mesa's software renderer.]])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# Built-Using: the source packages of the archives linked into the program (VantorraNotices.cmake). CPack has
# no variable for the field, so it follows the section on a line of its own.
if(VANTORRA_BUILT_USING)
  string(APPEND CPACK_DEBIAN_PACKAGE_SECTION "\nBuilt-Using: ${VANTORRA_BUILT_USING}")
endif()
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The OpenGL driver is loaded when the window opens, not linked, so the computed dependencies lack it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri, libglx-mesa0")
# Nor is libcurl: it is opened at the first online request, and the game plays offline without it. The
# version brings CURLOPT_PROTOCOLS_STR, which keeps the requests to web addresses.
string(APPEND CPACK_DEBIAN_PACKAGE_RECOMMENDS ", libcurl4 (>= 7.85.0)")
# SDL2 is linked for the gamepads, so the computed dependencies name it with the oldest version whose
# symbols the game calls (the virtual pads of 2.24 serve only the tests and the test feed, which look them
# up when first used and go without them on an older SDL2).
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Only what cmake --install writes: CPack's default would also package every other build of the project.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};ALL;/")
# The install needs the game alone, not the tools, examples and benchmarks that "all" builds; CPack (and the
# install target) would otherwise build them first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
include(CPack)
