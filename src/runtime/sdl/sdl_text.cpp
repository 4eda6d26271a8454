/*
 * Looks up the game's fonts by name, measures and rasterises single lines with them, and blends
 * lettering into a pixel canvas. The FontBank measuring and rendering calls take one shared lock,
 * open a face at its first use, and fall back to dots from the bitmap font when no file opens.
 * What they open, and what failed to open, stays in the bank's two maps until the destructor, so
 * the folder list must be set before the first lookup. width, line_height and render rasterise at
 * kOversample times the size, while canvas_text and canvas_text_width go through render_px at real
 * pixel sizes.
 */
#include "runtime/sdl/sdl_text.h"
#include <SDL_ttf.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include "runtime/sdl/bitmap_font.h"
#include "runtime/sdl/canvas_text.h"

namespace zt {

namespace {

// Debian's DejaVu (fonts-dejavu-core; the condensed face is in fonts-dejavu-extra).
const char* kFontDir = "/usr/share/fonts/truetype/dejavu";

std::vector<std::string>& font_dirs() {
  static std::vector<std::string> dirs = {kFontDir};
  return dirs;
}

// A face that fonts-dejavu-core lacks stands in with its nearest face there,
// before the bitmap font.
const char* stand_in_file(const std::string& file) {
  return file == "DejaVuSansCondensed-Bold.ttf" ? "DejaVuSans-Bold.ttf" : nullptr;
}

struct FontSpec {
  const char* name;
  const char* file;
  // Before oversampling: fnt_title's 22 is opened at 22 * 2 = 44.
  int pt;
  // Logical pixels per bitmap dot, used when the file cannot be opened.
  int bitmap_scale;
};
// The game's fonts: titles bold and large, running text plain, slot captions
// condensed, the rating scene's big caption, the typewriter texts (panels and
// dialogue lines) and four numbered sizes.
const FontSpec kFonts[] = {
    {"fnt_title", "DejaVuSans-Bold.ttf", 22, 3},
    {"fnt_text", "DejaVuSans.ttf", 15, 2},
    {"fnt_LC", "DejaVuSansCondensed-Bold.ttf", 14, 2},
    {"font4", "DejaVuSans-Bold.ttf", 28, 4},
    {"fnt_panel", "DejaVuSans.ttf", 12, 1},
    {"fnt_dialogue", "DejaVuSans.ttf", 14, 2},
    {"fnt_line", "DejaVuSans.ttf", 14, 2},
    {"fnt_line_large", "DejaVuSans-Bold.ttf", 18, 3},  // dialogue lines, larger text chosen
    {"0", "DejaVuSans.ttf", 12, 1},
    {"1", "DejaVuSans-Bold.ttf", 16, 2},
    {"2", "DejaVuSansMono-Bold.ttf", 18, 2},
    {"3", "DejaVuSans-Bold.ttf", 32, 4},
};

const FontSpec& spec_of(const std::string& name) {
  for (const auto& f : kFonts)
    if (name == f.name) return f;
  // An unknown name gets entry 1, the running text, so reordering the table changes this default.
  return kFonts[1];
}

// SDL_ttf and FreeType share one library state: sprites painted on worker
// threads letter their buttons while the main thread draws text, so every
// use goes through this lock (recursive: the public calls nest).
std::recursive_mutex& ttf_lock() {
  static std::recursive_mutex m;
  return m;
}

// Call with ttf_lock held. A failed start is not remembered, so the next open tries again.
bool ttf_ready() {
  if (TTF_WasInit()) return true;
  return TTF_Init() == 0;
}

// Draws one cell per byte, not per character, so a UTF-8 letter of two bytes takes two cells. The
// caller frees the surface.
SDL_Surface* bitmap_line(const std::string& line, int dot) {
  int n = static_cast<int>(line.size());
  // An empty line still gets a surface one pixel wide, so callers need no special case.
  int w = std::max(1, n * (kBitmapGlyphW + 1) * dot);
  int h = (kBitmapGlyphH + 2) * dot;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  // Clear pixels are white as well, so glyph and background differ in opacity alone.
  SDL_FillRect(s, nullptr, 0x00FFFFFF);
  for (int i = 0; i < n; ++i) {
    const uint8_t* g = bitmap_glyph(static_cast<unsigned char>(line[static_cast<size_t>(i)]));
    for (int row = 0; row < kBitmapGlyphH; ++row)
      for (int col = 0; col < kBitmapGlyphW; ++col)
        if (g[row] & (0x10 >> col)) {
          // The row + 1 leaves one clear dot row above the glyph; the height of kBitmapGlyphH + 2
          // leaves another below.
          SDL_Rect r{(i * (kBitmapGlyphW + 1) + col) * dot, (row + 1) * dot, dot, dot};
          SDL_FillRect(s, &r, 0xFFFFFFFF);
        }
  }
  return s;
}

}  // namespace

FontBank::FontBank(std::string override_path) : override_(std::move(override_path)) {}

FontBank::~FontBank() {
  std::lock_guard<std::recursive_mutex> lk(ttf_lock());
  // Fonts cannot be closed once SDL_ttf has shut down, which may come before a static bank such as
  // the lettering one is destroyed at exit.
  if (!TTF_WasInit()) return;
  for (auto& [k, f] : faces_)
    if (f.ttf) TTF_CloseFont(f.ttf);
  for (auto& [k, f] : sized_)
    if (f) TTF_CloseFont(f);
}

const char* system_font_dir() { return kFontDir; }
// Replaces the whole list, so kFontDir is searched afterwards only if the caller includes it.
// Failed opens are cached too and are not retried in the new folders.
void set_font_dirs(std::vector<std::string> dirs) { font_dirs() = std::move(dirs); }

// The override file, then each face's file in each folder, then its stand-in.
TTF_Font* FontBank::open_sized(const std::string& file, int pt) {
  if (!ttf_ready()) return nullptr;
  // An override that fails to open is not fatal: the search goes on with the named file.
  if (!override_.empty())
    if (TTF_Font* f = TTF_OpenFont(override_.c_str(), pt)) return f;
  for (const char* name : {file.c_str(), stand_in_file(file)}) {
    if (!name) continue;
    for (const std::string& dir : font_dirs()) {
      if (TTF_Font* f = TTF_OpenFont((dir + "/" + name).c_str(), pt)) return f;
    }
  }
  return nullptr;
}

// Call with ttf_lock held. The returned reference survives later insertions, because unordered_map
// does not move its elements.
FontBank::Face& FontBank::face(const std::string& font) {
  auto it = faces_.find(font);
  if (it != faces_.end()) return it->second;
  const FontSpec& s = spec_of(font);
  Face f;
  f.bitmap_scale = s.bitmap_scale;
  f.ttf = open_sized(s.file, s.pt * kOversample);
  if (!f.ttf) {
    fallback_ = true;
    if (!warned_) {
      warned_ = true;
      std::string looked = override_;
      for (const std::string& d : font_dirs()) looked += (looked.empty() ? "" : ", ") + d;
      std::fprintf(stderr, "zantrel: cannot open font %s (looked in %s); using the built-in bitmap font\n", s.file,
                   looked.c_str());
    }
  }
  // Stored even with a null ttf, so a missing file is searched for once per font name.
  return faces_.emplace(font, f).first->second;
}

double FontBank::width(const std::string& font, const std::string& line) {
  std::lock_guard<std::recursive_mutex> lk(ttf_lock());
  Face& f = face(font);
  if (line.empty()) return 0;
  if (f.ttf) {
    int w = 0, h = 0;
    if (TTF_SizeUTF8(f.ttf, line.c_str(), &w, &h) == 0) return static_cast<double>(w) / kOversample;
    return 0;
  }
  // The same cell width as bitmap_line uses, in logical pixels, so measured and drawn text agree.
  return static_cast<double>(line.size()) * (kBitmapGlyphW + 1) * f.bitmap_scale;
}

double FontBank::line_height(const std::string& font) {
  std::lock_guard<std::recursive_mutex> lk(ttf_lock());
  Face& f = face(font);
  if (f.ttf) return static_cast<double>(TTF_FontLineSkip(f.ttf)) / kOversample;
  return (kBitmapGlyphH + 2) * f.bitmap_scale;
}

SDL_Surface* FontBank::render(const std::string& font, const std::string& line) {
  std::lock_guard<std::recursive_mutex> lk(ttf_lock());
  Face& f = face(font);
  if (f.ttf) {
    // SDL_ttf reports an error for text of zero width, so an empty line is drawn as a space.
    SDL_Surface* s = TTF_RenderUTF8_Blended(f.ttf, line.empty() ? " " : line.c_str(), SDL_Color{255, 255, 255, 255});
    if (s) return s;
  }
  // Multiplied by kOversample so both kinds of surface come out at the scale callers expect.
  return bitmap_line(line, f.bitmap_scale * kOversample);
}

SDL_Surface* FontBank::render_px(const std::string& font, const std::string& line, int px) {
  std::lock_guard<std::recursive_mutex> lk(ttf_lock());
  px = std::clamp(px, 4, 256);
  const FontSpec& s = spec_of(font);
  face(font);  // warns once when fonts are missing
  // Keyed by file rather than font name: fnt_dialogue and fnt_line share one entry at equal px.
  // The number is the requested height, not the point size finally opened.
  std::string key = std::string(s.file) + ":" + std::to_string(px);
  auto it = sized_.find(key);
  TTF_Font* f = nullptr;
  if (it != sized_.end()) {
    f = it->second;
  } else {
    // Point size whose line height is about `px` pixels.
    f = open_sized(s.file, px);
    if (f) {
      int h = TTF_FontHeight(f);
      if (h > 0 && h != px) {
        TTF_CloseFont(f);
        // Scales the size by the measured height: if px is 20 and the face comes out 24 high, it
        // reopens at 20 * 20 / 24 = 16. The division rounds down, so the height is near px rather
        // than exact.
        f = open_sized(s.file, std::max(4, px * px / h));
      }
    }
    // A null is kept as well, which sends later calls straight to the bitmap font.
    sized_[key] = f;
  }
  if (f) {
    SDL_Surface* out = TTF_RenderUTF8_Blended(f, line.empty() ? " " : line.c_str(), SDL_Color{255, 255, 255, 255});
    if (out) return out;
  }
  return bitmap_line(line, std::max(1, px / (kBitmapGlyphH + 2)));
}

FontBank& lettering_fonts() {
  static FontBank bank("");
  return bank;
}

// Uses the glyphs' opacity as coverage for the colour bgr and blends it over canvas pixels of
// straight, not premultiplied, alpha with red in the low byte. alpha must lie in 0..1, since the
// packed bytes are not clamped.
void canvas_text(Canvas& c, double x, double y, const std::string& text, const std::string& font,
                 double px, uint32_t bgr, double alpha, HAlign ha, VAlign va) {
  SDL_Surface* s = lettering_fonts().render_px(font, text, static_cast<int>(std::lround(px)));
  if (!s) return;
  // One known layout, so the opacity is in the top byte whichever font drew the line.
  SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(s);
  if (!conv) return;
  int ox = static_cast<int>(std::lround(x)), oy = static_cast<int>(std::lround(y));
  if (ha == HAlign::Centre) ox -= conv->w / 2;
  if (ha == HAlign::Right) ox -= conv->w;
  if (va == VAlign::Middle) oy -= conv->h / 2;
  if (va == VAlign::Bottom) oy -= conv->h;
  uint32_t cr = bgr & 0xFF, cg = (bgr >> 8) & 0xFF, cb = (bgr >> 16) & 0xFF;
  SDL_LockSurface(conv);
  for (int j = 0; j < conv->h; ++j) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(conv->pixels) + j * conv->pitch);
    for (int i = 0; i < conv->w; ++i) {
      double a = ((row[i] >> 24) & 0xFF) / 255.0 * alpha;
      int px_ = ox + i, py_ = oy + j;
      if (a <= 0 || px_ < 0 || py_ < 0 || px_ >= c.w || py_ >= c.h) continue;
      uint32_t& d = c.px[static_cast<size_t>(py_) * c.w + px_];
      double da = ((d >> 24) & 0xFF) / 255.0;
      // Source over destination: half coverage on a half opaque pixel gives 0.5 + 0.5 * 0.5 =
      // 0.75. A channel of 255 over 0 then becomes 255 * 0.5 / 0.75 = 170; dividing by oa keeps
      // the colour unpremultiplied.
      double oa = a + da * (1 - a);
      auto mix = [&](uint32_t src, uint32_t dst) {
        return static_cast<uint32_t>(std::lround((src * a + dst * da * (1 - a)) / (oa > 0 ? oa : 1)));
      };
      uint32_t r = mix(cr, d & 0xFF), g = mix(cg, (d >> 8) & 0xFF), b = mix(cb, (d >> 16) & 0xFF);
      d = (static_cast<uint32_t>(std::lround(oa * 255)) << 24) | (b << 16) | (g << 8) | r;
    }
  }
  SDL_UnlockSurface(conv);
  SDL_FreeSurface(conv);
}

// Renders the line just to read its width, so it matches what canvas_text aligns by. Empty text
// therefore does not measure 0 when a surface is made.
double canvas_text_width(const std::string& text, const std::string& font, double px) {
  SDL_Surface* s = lettering_fonts().render_px(font, text, static_cast<int>(std::lround(px)));
  if (!s) return 0;
  double w = s->w;
  SDL_FreeSurface(s);
  return w;
}

}  // namespace zt
