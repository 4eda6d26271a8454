// Measures of the picture the game shows, for the comfort options' checks:
// the mean relative luminance of a frame (photosensitivity), simulations of
// colour vision deficiency and colour differences (hazards against what
// surrounds them). Pixels are 0xAARRGGBB, as the platform hands them.
#pragma once
#include <cstdint>
#include <vector>

namespace zt {

// WCAG 2.2's general flash threshold: a pair of opposing changes in relative
// luminance of 10 % or more of the maximum is a flash.
inline constexpr double kFlashLuminanceStep = 0.10;

// The mean relative luminance (0 to 1, ITU-R BT.709 weights on linear sRGB).
double mean_luminance(const std::vector<uint32_t>& px);

struct Lab {
  double l = 0, a = 0, b = 0;
};

enum class Vision { Normal, Protanopia, Deuteranopia, Tritanopia };
const char* vision_name(Vision v);

// An sRGB colour (0xRRGGBB) as seen with the given colour vision: Machado,
// Oliveira and Fernandes (2009), severity 1.0, applied to linear RGB.
uint32_t simulate_vision(uint32_t rgb, Vision v);
// CIELAB (D65) of an sRGB colour.
Lab to_lab(uint32_t rgb);
// CIEDE2000 colour difference.
double delta_e2000(const Lab& x, const Lab& y);

}  // namespace zt

#include <string>

namespace zt {

class Platform;

// The largest frame-to-frame change of mean relative luminance over a run:
// a level's scripted input from its first frame, every frame drawn by
// `platform` (a headless one that draws every frame), in a fresh save area
// `save_dir` whose settings say whether flashes are calmed.
struct FlashFigure {
  double largest_step = 0;
  int64_t at_frame = -1;  // the frame that step came in
  int64_t frames = 0;
  // WCAG's count: the most flashes (pairs of opposing changes of 10 % or
  // more, the darker side under 0.8) within any one second; over 3 fails.
  int most_flashes_a_second = 0;
  bool ok = false;
};

// The most flashes in any `window` consecutive frames of a run of mean
// luminances, counted as WCAG 2.2 counts them.
int most_flashes(const std::vector<double>& means, int window);
FlashFigure flash_over_run(Platform& platform, const std::string& save_dir, const std::string& scene,
                           const std::string& script, uint64_t seed, bool calm, int64_t frames);

}  // namespace zt

namespace zt {

class World;

// How far each hazard in view stands out from what surrounds it, as seen
// with a colour vision: for each hazard fully in view and grown in, the mean
// CIEDE2000 difference of the quarter of its box's pixels that differ most
// from the mean colour of a band `band` pixels wide around its box. `px` is
// the frame drawn for `w` (w x h pixels).
struct HazardContrast {
  std::string kind;
  double delta_e = 0;
};
std::vector<HazardContrast> hazard_contrast(const World& w, const std::vector<uint32_t>& px, int pw, int ph,
                                            Vision v, int band = 12);

}  // namespace zt
