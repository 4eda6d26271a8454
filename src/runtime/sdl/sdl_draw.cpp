// The frame through a window's accelerated renderer, and the draw commands
// both paths share.
#include "runtime/sdl/sdl_platform_internal.h"

namespace zt::sdl_impl {

// Draws one frame in two passes: the scene list into a texture of the view's size, then that
// texture, letterboxed, onto the output with the overlay list above it. With soft_ set,
// render_soft takes the whole frame instead.
void SdlPlatform::render_now(const FrameInfo& f) {
  ++frame_no_;
  // Frame 0 catches a restart of the same scene; the name catches a scene whose frame 0 was never
  // rendered.
  if (f.world && (f.world->scene_frame == 0 || f.world->scene_name() != painted_scene_)) {
    painted_scene_ = f.world->scene_name();
    prepare_scene(*f.world);
  }
  trails_over_ = bright_background(f.background);
  const View& v = f.view;
  // A missing view size becomes 640 x 480, which keeps vw and vh above zero for the divisions
  // below.
  double vw = v.width > 0 ? v.width : 640, vh = v.height > 0 ? v.height : 480;
  last_view_w_ = vw;
  last_view_h_ = vh;
  int out_w = 0, out_h = 0;
  if (opt_.headless) {
    out_w = surface_->w, out_h = surface_->h;
  } else if (ren_) {
    SDL_GetRendererOutputSize(ren_, &out_w, &out_h);
  } else if (SDL_Surface* win = SDL_GetWindowSurface(window_)) {
    out_w = win->w, out_h = win->h;
  }
  // With neither a renderer nor a window surface the size stays 0 x 0 and the frame is skipped.
  if (out_w <= 0 || out_h <= 0) return;
  if (soft_) {
    render_soft(f, out_w, out_h);
    trim_text_cache();
    return;
  }

  // 1. The scene into a view-sized texture, cleared to the background.
  int sw = std::clamp(static_cast<int>(std::lround(vw)), 1, 4096);
  int sh = std::clamp(static_cast<int>(std::lround(vh)), 1, 4096);
  SDL_Texture* scene = ensure_target(scene_tex_, scene_w_, scene_h_, sw, sh);
  if (scene) {
    SDL_SetRenderTarget(ren_, scene);
    SDL_Color bg = sdl_colour(f.background, 1);
    SDL_SetRenderDrawColor(ren_, bg.r, bg.g, bg.b, 255);
    SDL_RenderClear(ren_);
    // Moves the view's corner to the texture's (0, 0). The scale is 1 but for rounding and the
    // 4096 limit: a view 640.4 wide gets 640 pixels and a scale of 640 / 640.4.
    Xf xf{-v.x * sw / vw, -v.y * sh / vh, sw / vw, sh / vh};
    if (f.scene) draw_list(*f.scene, xf, f.world);
  }

  // 2. The picture: bars, the turned view, then the overlay on top.
  SDL_Texture* frame = nullptr;
  // With a window the picture is composed in a texture and copied out at the end. Headless, frame
  // stays null, so drawing goes straight to the renderer's default target and that copy is
  // skipped.
  if (!opt_.headless) frame = ensure_target(frame_tex_, frame_w_, frame_h_, out_w, out_h);
  SDL_SetRenderTarget(ren_, frame);
  SDL_SetRenderDrawColor(ren_, 0, 0, 0, 255);
  SDL_RenderClear(ren_);
  Rect4 vp = letterbox(out_w, out_h, vw, vh);
  if (scene) {
    SDL_FRect dst{static_cast<float>(vp.x), static_cast<float>(vp.y), static_cast<float>(vp.w), static_cast<float>(vp.h)};
    // Copied without blending, so alpha left in the texture by the scene's draws cannot let the
    // black behind show through.
    SDL_SetTextureBlendMode(scene, SDL_BLENDMODE_NONE);
    if (v.angle != 0) {
      // SDL turns clockwise for a positive angle, hence the minus sign; the null centre means the
      // middle of dst.
      SDL_RenderCopyExF(ren_, scene, nullptr, &dst, -v.angle, nullptr, SDL_FLIP_NONE);
    } else {
      SDL_RenderCopyF(ren_, scene, nullptr, &dst);
    }
  }
  // The overlay has its own coordinates, stretched over the letterboxed picture: a gui_width of
  // 320 in a picture 1280 wide gives a scale of 4. Without a GUI size it uses the view's.
  double gw = f.gui_width > 0 ? f.gui_width : vw, gh = f.gui_height > 0 ? f.gui_height : vh;
  SDL_Rect clip{static_cast<int>(std::lround(vp.x)), static_cast<int>(std::lround(vp.y)),
                static_cast<int>(std::lround(vp.w)), static_cast<int>(std::lround(vp.h))};
  // Keeps the overlay and the virtual keys off the bars.
  SDL_RenderSetClipRect(ren_, &clip);
  Xf oxf{vp.x, vp.y, vp.w / gw, vp.h / gh};
  if (f.overlay) draw_list(*f.overlay, oxf, f.world);
  if (touch_seen_) draw_virtual_keys(f.world, oxf);
  SDL_RenderSetClipRect(ren_, nullptr);

  if (frame) {
    // SDL presents only the default target, so it must be selected again before the copy and the
    // present.
    SDL_SetRenderTarget(ren_, nullptr);
    SDL_SetTextureBlendMode(frame, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(ren_, frame, nullptr, nullptr);
  }
  SDL_RenderPresent(ren_);
  trim_text_cache();
}

// Runs the commands in list order, so later ones cover earlier ones. Particle commands carry only
// a system number, looked up in the world; without a world, or with the system gone, they draw
// nothing.
void SdlPlatform::draw_list(const DrawList& list, const Xf& xf, const World* world) {
  for (const DrawCmd& c : list.cmds) {
    switch (c.type) {
      case DrawCmd::Sprite: draw_sprite(c, xf); break;
      case DrawCmd::Text: draw_text(c, xf); break;
      case DrawCmd::Rect: draw_rect(c, xf); break;
      case DrawCmd::Line: draw_line(c.x, c.y, c.x2, c.y2, c.width, sdl_colour(c.colour, c.alpha), xf); break;
      case DrawCmd::Particles:
        if (world)
          if (const ParticleSystem* s = world->particles.system(c.system)) draw_particles(*s, world->particles, xf);
        break;
    }
  }
}

// Finds the frame's cell in the sprite's picture and places it so that the sprite's origin lands
// on the mapped position. The software path does this with one affine matrix; the renderer uses a
// plain copy when the sprite is neither turned nor mirrored, and a textured quad otherwise.
void SdlPlatform::draw_sprite(const DrawCmd& c, const Xf& xf) {
  const SpriteDef* d = sprite_def(c.sprite);
  if (!d || c.alpha <= 0 || c.scale_x == 0 || c.scale_y == 0) return;
  SpriteTex& t = sprite_tex(c.sprite);
  if (!t.tex && t.img.px.empty() && !t.sheet) return;
  int n = t.frames;
  // Any frame number, even a huge or broken one, picks a real frame.
  double fl = std::isfinite(c.frame) ? std::fmod(std::floor(c.frame), static_cast<double>(n)) : 0;
  int fi = static_cast<int>(fl);
  // fmod keeps the sign of its argument: with 4 frames, frame 9 gives 1, while -1 gives -1 and
  // becomes 3 here.
  if (fi < 0) fi += n;
  // Frames run along the rows: frame 5 in a sheet of 4 columns is column 1, row 1.
  int cell_x = fi % t.cols, cell_y = fi / t.cols;
  SDL_Rect src{cell_x * t.fw, cell_y * t.fh, t.fw, t.fh};
  // An override picture may differ in size; its origin scales with it.
  double ox = d->origin_x * t.fw / std::max(1, d->width), oy = d->origin_y * t.fh / std::max(1, d->height);
  double ax = std::fabs(c.scale_x) * xf.sx, ay = std::fabs(c.scale_y) * xf.sy;
  bool fx = c.scale_x < 0, fy = c.scale_y < 0;
  // Mirroring moves the origin to the same distance from the opposite edge: with a frame 32 wide
  // and ox 8, px is 24.
  double px = fx ? t.fw - ox : ox, py = fy ? t.fh - oy : oy;  // origin within the drawn image
  SDL_FPoint at = xf.map(c.x, c.y);
  SDL_Color col = sdl_colour(c.colour, c.alpha);
  if (soft_) {
    // Texel (u, v) of the frame: about the origin, scaled (a negative scale
    // mirrors), turned, at the position.
    const soft::Image* img = &t.img;
    const std::vector<soft::Cell>* tight = &t.tight;
    if (t.sheet) {
      // The frame is painted before its visible box is looked up below.
      sheets_->paint(c.sprite, *t.sheet, fi);
      img = &t.sheet->img;
      tight = &t.sheet->tight;
    }
    soft::Cell box{0, 0, src.w, src.h};
    // A frame with no recorded box is drawn as its whole cell.
    if (static_cast<size_t>(fi) < tight->size()) box = (*tight)[static_cast<size_t>(fi)];
    if (box.w <= 0) return;  // a clear frame
    soft::Affine m = soft::turn_scale(c.scale_x * xf.sx, c.scale_y * xf.sy, c.angle);
    // For example, with ox 16 and a box that starts at x 10, column 6 of the box is what lands on
    // at.x.
    soft::pin(m, ox - box.x, oy - box.y, at.x, at.y);  // the origin, within the visible box
    soft::draw_image(cur_, *img, soft::Cell{src.x + box.x, src.y + box.y, box.w, box.h}, m, tint_of(col),
                     c.additive ? soft::Blend::Add : soft::Blend::Alpha);
    return;
  }
  SDL_FRect dst{static_cast<float>(at.x - px * ax), static_cast<float>(at.y - py * ay), static_cast<float>(t.fw * ax),
                static_cast<float>(t.fh * ay)};
  SDL_SetTextureColorMod(t.tex, col.r, col.g, col.b);
  SDL_SetTextureAlphaMod(t.tex, col.a);
  SDL_SetTextureBlendMode(t.tex, c.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
  if (c.angle == 0 && !fx && !fy) {
    SDL_RenderCopyF(ren_, t.tex, &src, &dst);
  } else {
    // One textured quad turned about the origin.
    double ca = std::cos(deg2rad(c.angle)), sa = -std::sin(deg2rad(c.angle));
    float u0 = static_cast<float>(cell_x) / t.cols, u1 = static_cast<float>(cell_x + 1) / t.cols;
    float v0 = static_cast<float>(cell_y) / t.rows, v1 = static_cast<float>(cell_y + 1) / t.rows;
    // The quad's corners always use the positive scales ax and ay, so mirroring is done by
    // swapping texture coordinates.
    if (fx) std::swap(u0, u1);
    if (fy) std::swap(v0, v1);
    // Corners relative to the origin, clockwise from the top left. Since sa is negated and y grows
    // downwards, a positive angle turns counter-clockwise: at 90 degrees the offset (10, 0)
    // becomes (0, -10), straight up.
    const double qx[4] = {-px * ax, (t.fw - px) * ax, (t.fw - px) * ax, -px * ax};
    const double qy[4] = {-py * ay, -py * ay, (t.fh - py) * ay, (t.fh - py) * ay};
    const float qu[4] = {u0, u1, u1, u0}, qv[4] = {v0, v0, v1, v1};
    SDL_Vertex v[4];
    // The vertices carry the tint here, so the texture's own modulation goes back to neutral.
    SDL_SetTextureColorMod(t.tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(t.tex, 255);
    for (int i = 0; i < 4; ++i)
      v[i] = SDL_Vertex{{static_cast<float>(at.x + qx[i] * ca - qy[i] * sa), static_cast<float>(at.y + qx[i] * sa + qy[i] * ca)},
                        col, {qu[i], qv[i]}};
    // Two triangles that share the diagonal from corner 0 to corner 2.
    const int ix[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(ren_, t.tex, v, 4, ix, 6);
  }
}

// Breaks the text into lines, takes each line's picture from text_tex and aligns each line by its
// own width about the anchor. Offsets stay in unscaled text units until sx and sy are applied.
void SdlPlatform::draw_text(const DrawCmd& c, const Xf& xf) {
  if (c.text.empty() || c.alpha <= 0) return;
  const std::string& font = c.font;
  auto measure = [&](const std::string& s) { return fonts_.width(font, s); };
  std::vector<std::string> lines = break_lines(c.text, c.width, measure);
  double lh = fonts_.line_height(font);
  double sep = c.sep > 0 ? c.sep : lh;
  // The last line adds its height, not a separation: 3 lines with lh 20 and sep 24 make 68, so
  // Middle starts at -34.
  double total = sep * static_cast<double>(lines.size() - 1) + lh;
  double top = c.valign == VAlign::Top ? 0 : c.valign == VAlign::Middle ? -total / 2 : -total;
  double sx = c.scale_x * xf.sx, sy = c.scale_y * xf.sy;
  SDL_FPoint at = xf.map(c.x, c.y);
  SDL_Color col = sdl_colour(c.colour, c.alpha);
  constexpr double k = FontBank::kOversample;
  for (size_t i = 0; i < lines.size(); ++i) {
    // An empty line draws nothing but still counts in i, so it keeps its vertical space.
    if (lines[i].empty()) continue;
    TextTex* t = text_tex(font, lines[i]);
    if (!t) continue;
    // The cached picture is k times the font's size; dividing brings it back to text units.
    double w = t->w / k, h = t->h / k;
    double lw = measure(lines[i]);
    double left = c.halign == HAlign::Left ? 0 : c.halign == HAlign::Centre ? -lw / 2 : -lw;
    double dy = top + sep * static_cast<double>(i);
    if (soft_) {
      // Lines are rendered at twice their size: drawn at about 1:1 or
      // smaller, the half-size copy keeps the glyphs smooth.
      bool half = std::fabs(sx) < 1.5 && std::fabs(sy) < 1.5;
      // The full-size picture is made only when a large scale first needs it, then kept in the
      // cache entry and counted in text_bytes_ at 4 bytes a pixel.
      if (!half && t->img.px.empty()) {
        if (SDL_Surface* full = fonts_.render(font, lines[i])) {
          t->img = soft_image(full);
          SDL_FreeSurface(full);
          text_bytes_ += t->img.px.size() * 4;
        }
        if (t->img.px.empty()) continue;
      }
      const soft::Image& img = half ? t->half : t->img;
      // The half-size copy is already in text units; the full one needs the extra 1 / k.
      double kx = sx * (half ? 1 : 1 / k), ky = sy * (half ? 1 : 1 / k);
      // The pin below divides by both scales.
      if (kx == 0 || ky == 0) continue;
      // The line turns about the anchor, which sits at (-left, -dy) from its corner.
      soft::Affine m = soft::turn_scale(kx, ky, c.angle);
      // The anchor in the chosen picture's own pixels: -left in the half-size copy, -left * k in
      // the full one.
      soft::pin(m, -left * sx / kx, -dy * sy / ky, at.x, at.y);
      soft::draw_image(cur_, img, soft::Cell{0, 0, img.w, img.h}, m, tint_of(col), soft::Blend::Alpha);
      continue;
    }
    SDL_FRect dst{static_cast<float>(at.x + left * sx), static_cast<float>(at.y + dy * sy), static_cast<float>(w * sx),
                  static_cast<float>(h * sy)};
    SDL_SetTextureColorMod(t->tex, col.r, col.g, col.b);
    SDL_SetTextureAlphaMod(t->tex, col.a);
    if (c.angle == 0) {
      SDL_RenderCopyF(ren_, t->tex, nullptr, &dst);
    } else {
      // Every line turns about the text's anchor point.
      SDL_FPoint centre{static_cast<float>(-left * sx), static_cast<float>(-dy * sy)};
      SDL_RenderCopyExF(ren_, t->tex, nullptr, &dst, -c.angle, &centre, SDL_FLIP_NONE);
    }
  }
}

// Takes the two corners in either order and fills the box, or draws its outline as four bars.
void SdlPlatform::draw_rect(const DrawCmd& c, const Xf& xf) {
  SDL_Color col = sdl_colour(c.colour, c.alpha);
  if (col.a == 0) return;
  SDL_FPoint a = xf.map(std::min(c.x, c.x2), std::min(c.y, c.y2));
  // The far corner is inclusive, so one unit is added before scaling: x 10 to x2 12 covers 3
  // units, from 10 to 13.
  SDL_FPoint b = xf.map(std::max(c.x, c.x2) + 1, std::max(c.y, c.y2) + 1);
  if (soft_) {
    soft::Tint tint = tint_of(col);
    if (!c.outline) {
      soft::fill_rect(cur_, a.x, a.y, b.x, b.y, tint);
      return;
    }
    // The outline is one unit thick, scaled, but at least one output pixel, so it stays visible
    // when the picture is shrunk.
    double tx = std::max(1.0, xf.sx), ty = std::max(1.0, xf.sy);
    soft::fill_rect(cur_, a.x, a.y, b.x, a.y + ty, tint);
    soft::fill_rect(cur_, a.x, b.y - ty, b.x, b.y, tint);
    // The side bars fit between the top and bottom ones; if they overlapped, a translucent outline
    // would be blended twice at the corners.
    soft::fill_rect(cur_, a.x, a.y + ty, a.x + tx, b.y - ty, tint);
    soft::fill_rect(cur_, b.x - tx, a.y + ty, b.x, b.y - ty, tint);
    return;
  }
  SDL_SetRenderDrawBlendMode(ren_, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(ren_, col.r, col.g, col.b, col.a);
  if (!c.outline) {
    SDL_FRect r{a.x, a.y, b.x - a.x, b.y - a.y};
    SDL_RenderFillRectF(ren_, &r);
    return;
  }
  float tx = static_cast<float>(std::max(1.0, xf.sx)), ty = static_cast<float>(std::max(1.0, xf.sy));
  SDL_FRect edges[4] = {{a.x, a.y, b.x - a.x, ty},
                        {a.x, b.y - ty, b.x - a.x, ty},
                        {a.x, a.y + ty, tx, b.y - a.y - 2 * ty},
                        {b.x - tx, a.y + ty, tx, b.y - a.y - 2 * ty}};
  SDL_RenderFillRectsF(ren_, edges, 4);
}

void SdlPlatform::draw_line(double x1, double y1, double x2, double y2, double w, SDL_Color col, const Xf& xf) {
  if (col.a == 0) return;
  SDL_FPoint a = xf.map(x1, y1), b = xf.map(x2, y2);
  double len = std::hypot(b.x - a.x, b.y - a.y);
  // Widths under 1 count as 1, then take the mean of both scales: width 2 at scale 3 is 6 pixels
  // thick, and the result is at least one pixel.
  double th = std::max(1.0, std::max(w, 1.0) * (xf.sx + xf.sy) / 2);
  if (soft_) {
    soft::Tint tint = tint_of(col);
    // A line without length has no direction to divide by, so it becomes a square dot of side th.
    if (len < 1e-6) {
      soft::fill_rect(cur_, a.x - th / 2, a.y - th / 2, a.x + th / 2, a.y + th / 2, tint);
      return;
    }
    // A len x th box along the line, centred on it.
    double ux = (b.x - a.x) / len, uy = (b.y - a.y) / len;
    // The box starts half a thickness to one side of the first end, then runs len along (ux, uy)
    // and th across it. A horizontal line to the right starts at a.y - th / 2 and grows down.
    soft::fill_quad(cur_, len, th, soft::Affine{a.x + uy * th / 2, a.y - ux * th / 2, ux, uy, -uy, ux}, tint);
    return;
  }
  if (len < 1e-6) {
    SDL_SetRenderDrawBlendMode(ren_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(ren_, col.r, col.g, col.b, col.a);
    SDL_FRect r{static_cast<float>(a.x - th / 2), static_cast<float>(a.y - th / 2), static_cast<float>(th),
                static_cast<float>(th)};
    SDL_RenderFillRectF(ren_, &r);
    return;
  }
  // Half the thickness at right angles to the line; adding it to and taking it from both ends
  // gives the quad's four corners.
  float nx = static_cast<float>(-(b.y - a.y) / len * th / 2), ny = static_cast<float>((b.x - a.x) / len * th / 2);
  // A quad textured from a plain white texture, so it blends as every other
  // draw does.
  SDL_FPoint uv{0.5f, 0.5f};
  SDL_Vertex v[4] = {{{a.x + nx, a.y + ny}, col, uv},
                     {{b.x + nx, b.y + ny}, col, uv},
                     {{b.x - nx, b.y - ny}, col, uv},
                     {{a.x - nx, a.y - ny}, col, uv}};
  const int ix[6] = {0, 1, 2, 0, 2, 3};
  if (white_tex_) SDL_SetTextureBlendMode(white_tex_, SDL_BLENDMODE_BLEND);
  SDL_RenderGeometry(ren_, white_tex_, v, 4, ix, 6);
}

// Draws the triangles gathered in verts_ and idx_ with one call and empties both, so the next
// batch's indices count from 0 again. One call has one texture and one mode, so a batch must be
// flushed before either changes; without a texture, mode is not applied.
void SdlPlatform::flush_geometry(SDL_Texture* tex, SDL_BlendMode mode) {
  if (verts_.empty()) return;
  if (tex) SDL_SetTextureBlendMode(tex, mode);
  SDL_RenderGeometry(ren_, tex, verts_.data(), static_cast<int>(verts_.size()), idx_.data(), static_cast<int>(idx_.size()));
  verts_.clear();
  idx_.clear();
}

// Shows each on-screen key as a faint filled box, a stronger border and its name in the middle.
// The keys go through draw_rect and draw_text with the overlay's transform, so their positions are
// in overlay units.
void SdlPlatform::draw_virtual_keys(const World* w, const Xf& xf) {
  if (!w) return;
  for (const VirtualKey& k : w->virtual_keys) {
    DrawCmd box;
    box.type = DrawCmd::Rect;
    box.x = k.x;
    box.y = k.y;
    // draw_rect adds the last unit back: a key at x 10 with w 40 gives x2 49 and is drawn from 10
    // to 50.
    box.x2 = k.x + k.w - 1;
    box.y2 = k.y + k.h - 1;
    box.colour = c_white;
    box.alpha = 0.18;
    draw_rect(box, xf);
    box.outline = true;
    box.alpha = 0.6;
    draw_rect(box, xf);
    DrawCmd label;
    label.type = DrawCmd::Text;
    label.x = k.x + k.w / 2;
    label.y = k.y + k.h / 2;
    label.text = key_name(k.key);
    label.font = "fnt_text";
    label.halign = HAlign::Centre;
    label.valign = VAlign::Middle;
    label.width = -1;
    label.alpha = 0.8;
    draw_text(label, xf);
  }
}

}  // namespace zt::sdl_impl
