// Writes a contact sheet of every sprite (all frames, with names) and a WAV
// of every sound, so the whole art and sound catalogue can be reviewed at once.
//   asset_preview DIR [--sprites-only]  ->  DIR/sprites.png and DIR/<sound>.wav
#include <SDL.h>
#include <SDL_image.h>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include "runtime/assets.h"
#include "runtime/files.h"
#include "runtime/sdl/canvas_text.h"
#include "runtime/sdl/sdl_platform.h"
#include "state/subsystems.h"

// Paints the sprites into one canvas saved as a PNG, then synthesises each sound into its own WAV.
// Arguments are checked in full before the folder is created, so a mistyped option leaves nothing
// behind. Sprites take two passes: the first scales them and assigns cells, which settles the
// sheet's height, and the second paints and labels them. Status 2 means a bad command line, and 1
// a folder or sheet that could not be written.
int main(int argc, char** argv) {
  const char* usage = "usage: asset_preview DIR [--sprites-only]\n"
                      "Writes DIR/sprites.png, a sheet of every sprite, and DIR/<sound>.wav for every sound.\n";
  bool sprites_only = false;
  std::string dir;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help") {
      std::printf("%s", usage);
      return 0;
    }
    if (a == "--sprites-only") {
      sprites_only = true;
    } else if (a.rfind("-", 0) == 0 || !dir.empty()) {
      std::fprintf(stderr, "asset_preview: unknown argument %s\n%s", a.c_str(), usage);
      return 2;
    } else {
      dir = a;
    }
  }
  if (dir.empty()) {
    std::fprintf(stderr, "%s", usage);
    return 2;
  }
  if (!zt::ensure_dir(dir)) {
    std::fprintf(stderr, "asset_preview: cannot create %s\n", dir.c_str());
    return 1;
  }
  zt::register_all_kinds();

  // Cells: frames side by side, each fitted into a box, name underneath.
  const int kSheetW = 1800, kBox = 72, kPad = 10, kLabel = 16, kMaxFrames = 16;
  // x and y are the cell's top left on the sheet, w and h include label and gaps, and s is the
  // scale the drawing pass must reuse.
  struct Cell { const zt::SpriteDef* d; int w, h, x, y; double s; };
  std::vector<Cell> cells;
  int cx = kPad, cy = kPad, row_h = 0;
  for (const zt::SpriteDef& d : zt::all_sprites()) {
    int n = std::min(d.frames, kMaxFrames);
    // Shrinks to fit 72 high and 216 wide, and never enlarges: 432x96 gives min(1, 0.75, 0.5) =
    // 0.5, so 216x48.
    double s = std::min(1.0, std::min(static_cast<double>(kBox) / d.height, 3.0 * kBox / d.width));
    // At least one pixel each way, or a very thin sprite would vanish when scaled down.
    int fw = std::max(1, static_cast<int>(d.width * s)), fh = std::max(1, static_cast<int>(d.height * s));
    int w = std::max(n * (fw + 2), 150), h = fh + kLabel + 4;
    // Starts a new row below the tallest cell of the last one. With cx at 1700, a 150-wide cell
    // would end at 1850, past the limit of 1790.
    if (cx + w > kSheetW - kPad) cx = kPad, cy += row_h + kPad, row_h = 0;
    cells.push_back({&d, w, h, cx, cy, s});
    cx += w + kPad;
    row_h = std::max(row_h, h);
  }
  int sheet_h = cy + row_h + kPad;
  zt::Canvas sheet(kSheetW, sheet_h);
  std::fill(sheet.px.begin(), sheet.px.end(), 0xFF1E0E0Au);
  for (const Cell& c : cells) {
    const zt::SpriteDef& d = *c.d;
    int fw = std::max(1, static_cast<int>(d.width * c.s)), fh = std::max(1, static_cast<int>(d.height * c.s));
    for (int f = 0; f < std::min(d.frames, kMaxFrames); ++f) {
      // The painter works at full size on a canvas of its own for each frame; scaling happens
      // while copying.
      zt::Canvas cv(d.width, d.height);
      if (d.painter) d.painter(cv, f);
      int ox = c.x + f * (fw + 2);
      for (int y = 0; y < fh; ++y)
        for (int x = 0; x < fw; ++x) {
          // Nearest-pixel sampling: at scale 0.5, sheet column 10 reads source column 20.
          uint32_t p = cv.px[static_cast<size_t>(static_cast<int>(y / c.s)) * d.width + static_cast<int>(x / c.s)];
          double a = (p >> 24) / 255.0;
          uint32_t& o = sheet.px[static_cast<size_t>(c.y + y) * kSheetW + ox + x];
          // Checker behind the sprite shows its transparent parts.
          uint32_t bg = ((x / 6 + y / 6) % 2) ? 0x1A1A1A : 0x101010;
          // Blends one colour channel over the checker by alpha: 200 at alpha 128 over 16 gives
          // 108. The result is always written opaque.
          auto ch = [&](int sh) {
            double v = ((p >> sh) & 0xFF) * a + ((bg >> sh) & 0xFF) * (1 - a);
            return static_cast<uint32_t>(v) << sh;
          };
          o = 0xFF000000u | ch(0) | ch(8) | ch(16);
        }
    }
    std::string label = d.name + " " + std::to_string(d.width) + "x" + std::to_string(d.height);
    // Gives the true frame count, even where only the first 16 are drawn.
    if (d.frames > 1) label += " x" + std::to_string(d.frames);
    zt::canvas_text(sheet, c.x, c.y + fh + 2 + kLabel / 2.0, label, "fnt_text", 13, 0xE0E0E0, 1, zt::HAlign::Left,
                    zt::VAlign::Middle);
  }
  // The surface borrows the sheet's pixels without copying, so the canvas must outlive it.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(sheet.px.data(), kSheetW, sheet_h, 32, kSheetW * 4,
                                                      SDL_PIXELFORMAT_ABGR8888);
  std::string png = dir + "/sprites.png";
  if (!s || IMG_SavePNG(s, png.c_str()) != 0) {
    std::fprintf(stderr, "asset_preview: cannot write %s\n", png.c_str());
    return 1;
  }
  SDL_FreeSurface(s);
  std::printf("%s: %zu sprites\n", png.c_str(), zt::all_sprites().size());
  if (sprites_only) return 0;

  for (const zt::SoundDef& d : zt::all_sounds()) {
    // A sound without a synth function still gets a file, with no samples, and is listed as 0.00
    // s.
    std::vector<float> smp = d.synth ? d.synth() : std::vector<float>{};
    std::vector<uint8_t> wav = zt::wav_bytes(smp);
    std::string path = dir + "/" + d.name + ".wav";
    // The temporary stream closes at the end of this statement, so the file is flushed before its
    // line is printed.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(wav.data()),
                                                static_cast<std::streamsize>(wav.size()));
    std::printf("%s: %.2f s (number %d%s)\n", path.c_str(), smp.size() / 44100.0, d.number, d.music ? ", music" : "");
  }
  return 0;
}
