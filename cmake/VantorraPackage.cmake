# Debian's packages, made by CPack from the install rules (VantorraInstall.cmake): cpack -G DEB in a build
# folder. scripts/build-deb.sh configures one with Debian's layout for games (the program in /usr/games, the
# content in /usr/share/games/vantorra) and Debian's compiler flags, and builds the packages there, as
# Debian's games ship: vantorra (the program, its desktop entry, metainfo, manual page and documents; its
# dependencies computed from the program's libraries by dpkg-shlibdeps) depends on vantorra-data of the same
# version (the content and the icons, architecture all).

if(VANTORRA_DEBIAN_PACKAGES)
  # The content's Courier Prime is Debian's (fonts-courier-prime), reached through a relative link within
  # /usr, as Debian's policy asks of links inside one top-level folder.
  set(vantorra_system_mono_font "/usr/share/fonts/opentype/courier-prime/Courier Prime Bold Italic.otf")
  cmake_path(RELATIVE_PATH vantorra_system_mono_font BASE_DIRECTORY "${vantorra_content_folder}/data"
             OUTPUT_VARIABLE vantorra_mono_font_link)
  install(CODE "
    set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${VANTORRA_INSTALL_CONTENTDIR}/data/courier-prime-bold-italic.ttf\")
    file(CREATE_LINK \"${vantorra_mono_font_link}\" \"\${link}\" SYMBOLIC)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${link}\")
  " COMPONENT data)
  # The program stripped as dh_strip strips it: without the compilers' notes in .comment and .note.
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${VANTORRA_INSTALL_BINDIR}/vantorra\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endif()
  " COMPONENT program)
  # Each package has its own copyright file and changelog.
  install(FILES ${vantorra_desktop}/copyright ${vantorra_staged}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vantorra-data COMPONENT data)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantorra)
set(CPACK_PACKAGE_VENDOR Quillmoss)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Quillmoss <games@quillmoss.example>")
# Each package's summary is the first line of its description: CPack would put one summary on both.
set(vantorra_summary "single-player 3D arcade racing game (demo edition)")
set(vantorra_description [[
Vantorra is a single-player arcade racing game for X11 desktops. You drive
one car along ten short tracks built from track tiles, from the start gate to
the finish line, against gold, silver and bronze target times, and for a
perfect run that takes no damage and no penalty.

Exploding barrels, sticks of TNT, nuclear bombs, cannons, rocket launchers,
proximity mines, oil spills, spike strips, dominoes, plank barriers, tire
stacks and moving blockers stand in the way. The car has three shells per
attempt and sheds body panels when it is hit. Your best run races beside you
as a ghost, and finishing a track unlocks the next.]])
set(CPACK_DEBIAN_PROGRAM_DESCRIPTION "${vantorra_summary}\n${vantorra_description}

This is the demo edition. It needs OpenGL 3.2, from a graphics driver or from
Mesa's software renderer.")
set(CPACK_DEBIAN_DATA_DESCRIPTION "${vantorra_summary} - data\n${vantorra_description}

This package holds the game's tracks, meshes, pictures, sounds, shaders and
icons, which are the same on every architecture.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# One package a component, compressed with xz as Debian's packages are.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program data)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME vantorra)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_DEPENDS "vantorra-data (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SHLIBDEPS ON)
# Built-Using: the source packages of the archives linked into the program (VantorraNotices.cmake). CPack has
# no variable for the field, so it follows the section on a line of its own.
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION games)
if(VANTORRA_BUILT_USING)
  string(APPEND CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION "\nBuilt-Using: ${VANTORRA_BUILT_USING}")
endif()
# The OpenGL driver is loaded when the window opens, not linked, so the computed dependencies lack it.
set(CPACK_DEBIAN_PROGRAM_PACKAGE_RECOMMENDS "libgl1-mesa-dri, libglx-mesa0")
# Nor is libcurl: it is opened at the first online request, and the game plays offline without it. The
# version brings CURLOPT_PROTOCOLS_STR, which keeps the requests to web addresses.
string(APPEND CPACK_DEBIAN_PROGRAM_PACKAGE_RECOMMENDS ", libcurl4 (>= 7.85.0)")
# SDL2 is linked for the gamepads, so the computed dependencies name it with the oldest version whose
# symbols the game calls (the virtual pads of 2.24 serve only the tests and the test feed, which look them
# up when first used and go without them on an older SDL2).

set(CPACK_DEBIAN_DATA_PACKAGE_NAME vantorra-data)
set(CPACK_DEBIAN_DATA_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_DATA_PACKAGE_SHLIBDEPS OFF)
if(VANTORRA_DEBIAN_PACKAGES)
  set(CPACK_DEBIAN_DATA_PACKAGE_DEPENDS fonts-courier-prime)
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Only what cmake --install writes: CPack's default would also package every other build of the project.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};ALL;/")
# The install needs the game alone, not the tools, examples and benchmarks that "all" builds; CPack (and the
# install target) would otherwise build them first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
include(CPack)
