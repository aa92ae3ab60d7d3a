# Runs first in an install (cmake_install.cmake): notes each folder that the install is about to make (the
# prefix and its parents too, where they are missing), so that the uninstall removes exactly those. Set by
# the caller: VANTORRA_SOURCE (the repository), VANTORRA_FOLDERS (the install's folders relative to the
# prefix), VANTORRA_CONTENTDIR and VANTORRA_FOLDER_RECORD (the record, one absolute folder a line). Folders
# noted by an earlier install from the same build folder stay noted until the uninstall.
set(prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(folders ${VANTORRA_FOLDERS})
file(GLOB_RECURSE content LIST_DIRECTORIES true RELATIVE "${VANTORRA_SOURCE}/data" "${VANTORRA_SOURCE}/data/*")
foreach(entry IN LISTS content)
  if(IS_DIRECTORY "${VANTORRA_SOURCE}/data/${entry}" AND NOT entry MATCHES "^development(/|$)")
    list(APPEND folders "${VANTORRA_CONTENTDIR}/data/${entry}")
  endif()
endforeach()

set(made "")
if(EXISTS "${VANTORRA_FOLDER_RECORD}")
  file(STRINGS "${VANTORRA_FOLDER_RECORD}" made)
endif()
foreach(folder IN LISTS folders)
  # The folder and each missing parent, the prefix's own included.
  if(IS_ABSOLUTE "${folder}")
    set(path "$ENV{DESTDIR}${folder}")
  else()
    set(path "${prefix}/${folder}")
  endif()
  cmake_path(NORMAL_PATH path)
  while(NOT EXISTS "${path}" AND NOT path STREQUAL "/" AND NOT path STREQUAL "")
    list(APPEND made "${path}")
    cmake_path(GET path PARENT_PATH path)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES made)
list(JOIN made "\n" text)
file(WRITE "${VANTORRA_FOLDER_RECORD}" "${text}\n")
