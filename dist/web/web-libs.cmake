# SDL2, SDL2_ttf (FreeType, HarfBuzz), SDL2_mixer and SDL2_image as built by
# scripts/web-libs.sh, behind the same target name the desktop build uses.
set(ZANTREL_WEB_PREFIX "${CMAKE_SOURCE_DIR}/build-web/third_party/prefix" CACHE PATH
    "Where scripts/web-libs.sh installed the WebAssembly libraries")
set(_p "${ZANTREL_WEB_PREFIX}")
add_library(zt_web_sdl INTERFACE)
target_include_directories(zt_web_sdl INTERFACE "${_p}/include/SDL2" "${_p}/include")
target_link_libraries(zt_web_sdl INTERFACE
  "${_p}/lib/libSDL2_ttf.a" "${_p}/lib/libSDL2_mixer.a" "${_p}/lib/libSDL2_image.a"
  "${_p}/lib/libharfbuzz.a" "${_p}/lib/libfreetype.a" "${_p}/lib/libSDL2.a")
add_library(zt_sdl_deps ALIAS zt_web_sdl)
# nlohmann-json is header-only: Debian's header, seen through a folder that
# holds nothing else, so no other host header enters the WebAssembly build.
add_library(nlohmann_json_web INTERFACE)
target_include_directories(nlohmann_json_web SYSTEM INTERFACE "${_p}/json")
add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json_web)
# Exceptions (the scene loader catches the JSON parser's) as WebAssembly's own.
add_compile_options(-fwasm-exceptions)
# Branch-free tests written with '&' on purpose (clang alone warns of them).
add_compile_options(-Wno-bitwise-instead-of-logical)
add_link_options(-fwasm-exceptions)
