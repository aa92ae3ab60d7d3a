# Compiler flags shared by every target of ours (never applied to dependencies).
add_library(vantorra_options INTERFACE)
target_compile_options(vantorra_options INTERFACE -Wall -Wextra)
if(VANTORRA_WERROR)
  target_compile_options(vantorra_options INTERFACE -Werror)
endif()

if(VANTORRA_SANITIZE)
  set(_san -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${_san})
  add_link_options(-fsanitize=address,undefined)
endif()
if(VANTORRA_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# lld links the large sanitized test binaries several times faster than the default linker.
option(VANTORRA_LLD "Link with lld when it is installed" ON)
find_program(VANTORRA_LLD_PROGRAM ld.lld)
if(VANTORRA_LLD AND VANTORRA_LLD_PROGRAM)
  add_link_options(-fuse-ld=lld)
endif()
