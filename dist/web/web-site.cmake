# The web page's program: the game as WebAssembly with its data packaged
# beside it (scene layouts, DejaVu fonts) and the save area in the
# browser's IndexedDB. scripts/web.sh copies it with the page, manifest,
# service worker and icons into build-web/site.
set(ZT_WEB_FONT_DIR /usr/share/fonts/truetype/dejavu CACHE PATH "Debian's DejaVu fonts")
set(_fonts "")
foreach(font DejaVuSans.ttf DejaVuSans-Bold.ttf DejaVuSansMono-Bold.ttf DejaVuSansCondensed-Bold.ttf)
  if(EXISTS "${ZT_WEB_FONT_DIR}/${font}")
    list(APPEND _fonts "SHELL:--preload-file ${ZT_WEB_FONT_DIR}/${font}@/zantrel/fonts/${font}")
  endif()
endforeach()
target_link_options(zantrel PRIVATE
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sTOTAL_STACK=8388608
  -sFORCE_FILESYSTEM=1 -lidbfs.js
  # SDL's Web Audio code calls two helpers of Emscripten's library that
  # nothing pulls in by itself (see zantrel-lib.js).
  "SHELL:--js-library ${CMAKE_SOURCE_DIR}/dist/web/zantrel-lib.js"
  "-sEXPORTED_RUNTIME_METHODS=['FS','callMain','ENV','ccall']" -sINVOKE_RUN=0 -sEXIT_RUNTIME=0
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets/scenes@/zantrel/scenes"
  ${_fonts})
set_target_properties(zantrel PROPERTIES SUFFIX ".js")

# The icons of the web app manifest, painted by the game's own art code: the
# painter built for Node.js (which Emscripten itself runs on), writing
# straight into the host's folders.
add_executable(zantrel_paint src/paint_art.cpp)
target_link_libraries(zantrel_paint PRIVATE zt_game zt_sdl)
target_link_options(zantrel_paint PRIVATE -sNODERAWFS=1 -sENVIRONMENT=node -sWASM_ASYNC_COMPILATION=0
                    -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1)
set_target_properties(zantrel_paint PROPERTIES SUFFIX ".js")
