// Drawing requests of one frame, collected by the world in depth order and
// rendered by the platform. The simulation never touches a pixel.
#pragma once
#include <string>
#include <vector>
#include "runtime/num.h"

namespace zt {

enum class HAlign { Left, Centre, Right };
enum class VAlign { Top, Middle, Bottom };

struct DrawCmd {
  enum Type { Sprite, Text, Rect, Line, Particles } type = Sprite;
  int sprite = -1;       // Sprite: catalogue index
  double frame = 0;
  double x = 0, y = 0, x2 = 0, y2 = 0;
  double scale_x = 1, scale_y = 1, angle = 0;
  Colour colour = c_white;
  double alpha = 1;
  bool outline = false;  // Rect
  double width = 1;      // Line thickness; Text wrap width (<0 none)
  double sep = -1;       // Text line separation (<0 font default)
  std::string text, font;
  HAlign halign = HAlign::Left;
  VAlign valign = VAlign::Top;
  int system = -1;       // Particles: system handle
  bool additive = false;
};

struct DrawList {
  std::vector<DrawCmd> cmds;
  void clear() { cmds.clear(); }
};

// The runtime-wide drawing state; it stays as last set across entities,
// frames and scenes.
struct DrawState {
  std::string font = "fnt_text";
  HAlign halign = HAlign::Left;
  VAlign valign = VAlign::Top;
  Colour colour = c_white;
  double alpha = 1;
};

}  // namespace zt
