# Installing the game (cmake --install), removing it again (the uninstall target) and packaging it (cpack, or
# scripts/build-deb.sh for Debian's layout). The GNU install folders hold the program, the content (data/
# without its development files, with the marker that names the version), the desktop entry, the AppStream
# metainfo, the icons, the manual page and the copyright file. Included from the top CMakeLists.txt after
# the game's targets exist.

include(GNUInstallDirs)

set(VANTORRA_APP_ID com.quillmoss.Vantorra)
set(VANTORRA_INSTALL_BINDIR "${CMAKE_INSTALL_BINDIR}" CACHE STRING
    "Folder of the installed program, relative to the prefix (Debian's packages use games)")
set(VANTORRA_INSTALL_CONTENTDIR "${CMAKE_INSTALL_DATADIR}/vantorra" CACHE STRING
    "Folder of the installed content (the one that holds data/), relative to the prefix (Debian's packages use share/games/vantorra)")
option(VANTORRA_DEBIAN_PACKAGES
  "Install as Debian's packages vantorra and vantorra-data hold the game (scripts/build-deb.sh)" OFF)

# The game looks for an installed content folder from its own folder, so an install under any prefix or a
# moved one works, and then at the folder it was configured for.
cmake_path(ABSOLUTE_PATH VANTORRA_INSTALL_BINDIR BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE
           OUTPUT_VARIABLE vantorra_bin_folder)
cmake_path(ABSOLUTE_PATH VANTORRA_INSTALL_CONTENTDIR BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE
           OUTPUT_VARIABLE vantorra_content_folder)
cmake_path(RELATIVE_PATH vantorra_content_folder BASE_DIRECTORY "${vantorra_bin_folder}"
           OUTPUT_VARIABLE vantorra_content_beside_program)
target_compile_definitions(vantorra PRIVATE
  "VANTORRA_CONTENT_BESIDE_PROGRAM=\"${vantorra_content_beside_program}\""
  "VANTORRA_CONTENT_INSTALLED=\"${vantorra_content_folder}\"")

# The content marker: the game takes a folder for its content only when data/ holds it and it names this
# version. It is written into the build folder, never into the source tree (which may be read-only, or a
# tarball without it): the build's source/data holds a link to each entry of the repository's data/ and the
# marker, so the program in the build folder finds the content beside it from any folder (the repository
# root among them), and the install copies the marker beside the content. Written only when it is missing or
# names another version, so that its time stays.
set(vantorra_build_data ${PROJECT_BINARY_DIR}/source/data)
if(IS_SYMLINK ${vantorra_build_data})
  # A build folder made before held one link to the whole of data/.
  file(REMOVE ${vantorra_build_data})
endif()
file(MAKE_DIRECTORY ${vantorra_build_data})
file(GLOB vantorra_data_entries LIST_DIRECTORIES true CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/data
     ${PROJECT_SOURCE_DIR}/data/*)
list(REMOVE_ITEM vantorra_data_entries vantorra.version)
file(GLOB vantorra_old_links LIST_DIRECTORIES true RELATIVE ${vantorra_build_data} ${vantorra_build_data}/*)
foreach(entry IN LISTS vantorra_old_links)
  if(IS_SYMLINK ${vantorra_build_data}/${entry} AND NOT entry IN_LIST vantorra_data_entries)
    file(REMOVE ${vantorra_build_data}/${entry})
  endif()
endforeach()
foreach(entry IN LISTS vantorra_data_entries)
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/data/${entry} ${vantorra_build_data}/${entry} SYMBOLIC)
endforeach()
set(VANTORRA_CONTENT_MARKER ${vantorra_build_data}/vantorra.version)
set(vantorra_marker_text "")
if(EXISTS ${VANTORRA_CONTENT_MARKER})
  file(READ ${VANTORRA_CONTENT_MARKER} vantorra_marker_text)
endif()
if(NOT vantorra_marker_text STREQUAL "${PROJECT_VERSION}\n")
  file(WRITE ${VANTORRA_CONTENT_MARKER} "${PROJECT_VERSION}\n")
endif()

# Files made at build time for the install: the manual page, the changelog and the README (the player's
# documentation: how to play, the pads, where the files are, what to do when something goes wrong, made from
# the sections of the repository's README marked for players, cmake/player_readme.cmake), compressed without
# a time stamp so that the same sources give the same bytes.
set(vantorra_desktop ${PROJECT_SOURCE_DIR}/desktop)
set(vantorra_staged ${CMAKE_CURRENT_BINARY_DIR}/install-files)
configure_file(${vantorra_desktop}/${VANTORRA_APP_ID}.metainfo.xml.in
               ${vantorra_staged}/${VANTORRA_APP_ID}.metainfo.xml @ONLY)
configure_file(${vantorra_desktop}/changelog.in ${vantorra_staged}/changelog @ONLY)
configure_file(${vantorra_desktop}/vantorra.6.in ${vantorra_staged}/vantorra.6 @ONLY)
add_custom_command(OUTPUT ${vantorra_staged}/README.md
  COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/README.md -DOUTPUT=${vantorra_staged}/README.md
          -P ${PROJECT_SOURCE_DIR}/cmake/player_readme.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/cmake/player_readme.cmake
  COMMENT "Writing the player's README"
  VERBATIM)
set(vantorra_compressed "")
foreach(pair "${vantorra_staged}/vantorra.6|vantorra.6.gz" "${vantorra_staged}/changelog|changelog.gz"
             "${vantorra_staged}/README.md|README.md.gz")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 plain)
  list(GET pair 1 packed)
  add_custom_command(OUTPUT ${vantorra_staged}/${packed}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${plain} -DOUTPUT=${vantorra_staged}/${packed}
            -P ${PROJECT_SOURCE_DIR}/cmake/gzip_file.cmake
    DEPENDS ${plain} ${PROJECT_SOURCE_DIR}/cmake/gzip_file.cmake
    COMMENT "Compressing ${packed}"
    VERBATIM)
  list(APPEND vantorra_compressed ${vantorra_staged}/${packed})
endforeach()
add_custom_target(vantorra_install_files DEPENDS ${vantorra_compressed})
# Whatever builds the game builds what its install needs.
add_dependencies(vantorra vantorra_install_files)

# The folders the install may make, below the prefix; the first rule records which of them it does make,
# so that the uninstall removes those and no other. The content's own subfolders are read from data/ when
# the install runs.
set(vantorra_icon_sizes 16 22 24 32 48 64 128 256 512)
set(vantorra_install_folders
  "${VANTORRA_INSTALL_BINDIR}" "${VANTORRA_INSTALL_CONTENTDIR}/data"
  "${CMAKE_INSTALL_DATADIR}/applications" "${CMAKE_INSTALL_DATADIR}/metainfo"
  "${CMAKE_INSTALL_MANDIR}/man6" "${CMAKE_INSTALL_DATADIR}/doc/vantorra")
foreach(size IN LISTS vantorra_icon_sizes)
  list(APPEND vantorra_install_folders "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
endforeach()
install(CODE "
  set(VANTORRA_SOURCE \"${PROJECT_SOURCE_DIR}\")
  set(VANTORRA_FOLDERS \"${vantorra_install_folders}\")
  set(VANTORRA_CONTENTDIR \"${VANTORRA_INSTALL_CONTENTDIR}\")
  set(VANTORRA_FOLDER_RECORD \"${CMAKE_BINARY_DIR}/install_folders.txt\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/record_install_folders.cmake\")
")

# Two components, as Debian's two packages (VantorraPackage.cmake) hold them: "program" (the program and
# what describes and starts it) and "data" (the content and the icons, the same on every architecture).
install(TARGETS vantorra RUNTIME DESTINATION ${VANTORRA_INSTALL_BINDIR} COMPONENT program)
set(vantorra_system_font_patterns "")
if(VANTORRA_DEBIAN_PACKAGES)
  # Debian's package takes Courier Prime from fonts-courier-prime: the content's font file is a link to it.
  set(vantorra_system_font_patterns PATTERN courier-prime-bold-italic.ttf EXCLUDE PATTERN courier-prime-OFL.txt EXCLUDE)
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/ DESTINATION ${VANTORRA_INSTALL_CONTENTDIR}/data COMPONENT data
  PATTERN development EXCLUDE
  PATTERN "*.md" EXCLUDE
  ${vantorra_system_font_patterns})
install(FILES ${VANTORRA_CONTENT_MARKER} DESTINATION ${VANTORRA_INSTALL_CONTENTDIR}/data COMPONENT data)

# The desktop entry starts the program by its full path, which is known only when the install runs (the
# prefix may be given then).
install(CODE "
  set(VANTORRA_EXEC \"\${CMAKE_INSTALL_PREFIX}/${VANTORRA_INSTALL_BINDIR}/vantorra\")
  if(IS_ABSOLUTE \"${VANTORRA_INSTALL_BINDIR}\")
    set(VANTORRA_EXEC \"${VANTORRA_INSTALL_BINDIR}/vantorra\")
  endif()
  configure_file(\"${vantorra_desktop}/${VANTORRA_APP_ID}.desktop.in\"
                 \"${vantorra_staged}/${VANTORRA_APP_ID}.desktop\" @ONLY)
" COMPONENT program)
install(FILES ${vantorra_staged}/${VANTORRA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT program)
install(FILES ${vantorra_staged}/${VANTORRA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        COMPONENT program)
foreach(size IN LISTS vantorra_icon_sizes)
  install(FILES ${PROJECT_SOURCE_DIR}/data/icons/hicolor/${size}x${size}/apps/${VANTORRA_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT data)
endforeach()
install(FILES ${vantorra_staged}/vantorra.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT program)
install(FILES ${vantorra_desktop}/copyright ${vantorra_staged}/changelog.gz ${vantorra_staged}/README.md.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vantorra COMPONENT program)

# cmake --build BUILD --target uninstall: removes every file the last install from this build folder wrote
# (install_manifest.txt) and every folder it made, once empty.
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DVANTORRA_MANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt
          -DVANTORRA_FOLDER_RECORD=${CMAKE_BINARY_DIR}/install_folders.txt
          -P ${PROJECT_SOURCE_DIR}/cmake/uninstall.cmake
  COMMENT "Removing the installed game"
  VERBATIM)

include(${PROJECT_SOURCE_DIR}/cmake/VantorraPackage.cmake)
