// Fonts of the game by name, measured and rendered through SDL2_ttf, with the
// bitmap font standing in when no TrueType file can be opened.
#pragma once
#include <SDL.h>
#include <SDL_ttf.h>
#include <string>
#include <unordered_map>
#include <vector>

namespace zt {

class FontBank {
 public:
  // `override_path`: one TrueType file used for every font (empty: DejaVu).
  explicit FontBank(std::string override_path);
  ~FontBank();
  FontBank(const FontBank&) = delete;
  FontBank& operator=(const FontBank&) = delete;

  // Logical pixels (fonts are rasterised at kOversample times their size and
  // drawn scaled down, so text stays sharp when the window scales it up).
  double width(const std::string& font, const std::string& line);
  double line_height(const std::string& font);

  // White glyphs of one line as a surface (caller frees), at kOversample scale.
  SDL_Surface* render(const std::string& font, const std::string& line);
  // A surface of exactly `px` logical pixels high for sprite lettering.
  SDL_Surface* render_px(const std::string& font, const std::string& line, int px);

  bool fallback() const { return fallback_; }
  static constexpr int kOversample = 2;

 private:
  struct Face {
    TTF_Font* ttf = nullptr;
    int bitmap_scale = 2;  // fallback: pixels per bitmap dot (logical)
  };
  Face& face(const std::string& font);
  TTF_Font* open_sized(const std::string& file, int pt);

  std::string override_;
  std::unordered_map<std::string, Face> faces_;
  std::unordered_map<std::string, TTF_Font*> sized_;  // file:pt for lettering
  bool fallback_ = false, warned_ = false;
};

// The process-wide bank used by sprite lettering (opened on first use).
FontBank& lettering_fonts();

// The folders every bank looks in for its TrueType files, in order (at
// first the system's DejaVu folder only; the game puts its data's fonts/
// before it). Set before the first text is measured: banks keep what they opened.
const char* system_font_dir();
void set_font_dirs(std::vector<std::string> dirs);

}  // namespace zt
