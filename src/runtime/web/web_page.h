// What the game tells the web page it runs in, and asks of it: the save
// area kept in the browser's IndexedDB, the end of a run, the frame figures.
// Only the WebAssembly build has it; the page's side is dist/web/zantrel-page.js.
#pragma once

namespace zt::web {

// The save area in the page's file system, mounted on IndexedDB by the page.
inline constexpr const char* kSaveDir = "/save";

// Tells the page to store the save area now (called after every file written).
void install_save_hook();

// The frame callback fell behind and skipped `frames` frames.
void count_dropped_frames(long long frames);

// A run in the page ended with exit status `rc` (its dump and screenshot are written).
void game_ended(int rc);

}  // namespace zt::web
