# System packages, all installed by scripts/install-deps.sh.
set(OpenGL_GL_PREFERENCE GLVND)
find_package(OpenGL REQUIRED COMPONENTS OpenGL GLX)
find_package(GLEW REQUIRED)
find_package(X11 REQUIRED)
find_package(OpenAL REQUIRED)
find_package(CURL REQUIRED)
find_package(ZLIB REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3.2 REQUIRED)
find_package(Bullet REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
if(VANTORRA_SDL_GAMEPADS)
  # Debian's config file: SDL2::SDL2, for its header alone (the game loads the library when the gamepads
  # open). Only the game controller part is used.
  find_package(SDL2 REQUIRED CONFIG)
endif()
