# The 64-bit Windows build, cross-compiled by scripts/windows.sh with the
# toolchain file beside this one. The SDL libraries come from the prefix that
# script builds them into from Debian's sources; they, libgcc, libstdc++ and
# winpthreads are linked statically, so the zip holds one .exe.
find_path(ZT_SDL_INCLUDE SDL.h PATH_SUFFIXES SDL2 REQUIRED)
set(ZT_SDL_STATIC "")
foreach(lib SDL2_image SDL2_mixer SDL2_ttf freetype mingw32 SDL2main SDL2)
  if(lib STREQUAL "mingw32")
    list(APPEND ZT_SDL_STATIC mingw32)  # its start-up code calls SDL2main's WinMain
  else()
    find_library(ZT_LIB_${lib} NAMES lib${lib}.a REQUIRED)
    list(APPEND ZT_SDL_STATIC ${ZT_LIB_${lib}})
  endif()
endforeach()
add_library(zt_sdl_deps INTERFACE)
target_include_directories(zt_sdl_deps INTERFACE ${ZT_SDL_INCLUDE})
# What the static SDL needs of Windows itself (its sdl2.pc, Libs).
target_link_libraries(zt_sdl_deps INTERFACE ${ZT_SDL_STATIC} m user32 gdi32 winmm imm32 ole32 oleaut32
                      version uuid advapi32 setupapi shell32 dinput8)
# Winsock, for the LiveSplit client.
link_libraries(ws2_32)
# Windows 10 and later (the UTF-8 code page in the manifest, the file APIs).
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN)

# The icon and manifest in the .exe's resources; ZANTREL_WIN_ICON is the .ico
# the game's own art code painted (zantrel_paint ico).
set(ZANTREL_WIN_ICON "" CACHE FILEPATH "The game's icon as a .ico")
if(NOT EXISTS "${ZANTREL_WIN_ICON}")
  message(FATAL_ERROR "ZANTREL_WIN_ICON must name the painted .ico (scripts/windows.sh makes it)")
endif()
function(zt_windows_program target)
  set(ZT_WIN_ICON "${ZANTREL_WIN_ICON}")
  set(ZT_WIN_MANIFEST "${CMAKE_CURRENT_SOURCE_DIR}/dist/windows/zantrel.exe.manifest")
  string(REPLACE "." "," ZT_WIN_VERSION_COMMAS "${PROJECT_VERSION}.0")
  configure_file("${CMAKE_CURRENT_SOURCE_DIR}/dist/windows/zantrel.rc.in" "${CMAKE_CURRENT_BINARY_DIR}/zantrel.rc" @ONLY)
  target_sources(${target} PRIVATE "${CMAKE_CURRENT_BINARY_DIR}/zantrel.rc")
  set_property(SOURCE "${CMAKE_CURRENT_BINARY_DIR}/zantrel.rc" APPEND PROPERTY OBJECT_DEPENDS
               "${ZT_WIN_ICON}" "${ZT_WIN_MANIFEST}")
  # A window program: no console opens with it; --verbose and --headless
  # attach one (see main.cpp).
  target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++ -mwindows)
endfunction()
