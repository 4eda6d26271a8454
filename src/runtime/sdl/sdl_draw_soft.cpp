// The frame drawn by our own rasteriser (headless, or without a graphics
// card).
#include "runtime/sdl/sdl_platform_internal.h"

namespace zt::sdl_impl {

// The same picture as the GPU path, drawn by our rasteriser: the view into
// its own image, turned onto the frame, the overlay on top, clipped to the
// letterboxed view.
void SdlPlatform::render_soft(const FrameInfo& f, int out_w, int out_h) {
  const View& v = f.view;
  double vw = last_view_w_, vh = last_view_h_;
  int sw = std::clamp(static_cast<int>(std::lround(vw)), 1, 4096);
  int sh = std::clamp(static_cast<int>(std::lround(vh)), 1, 4096);
  const uint32_t bg = static_cast<uint32_t>(colour_r(f.background) << 16 | colour_g(f.background) << 8 | colour_b(f.background));
  Xf sxf{-v.x * sw / vw, -v.y * sh / vh, sw / vw, sh / vh};

  soft::Target frame;
  SDL_Surface* win = !opt_.headless && !ren_ ? SDL_GetWindowSurface(window_) : nullptr;
  // The window's surface takes our pixels as they are when it is 32-bit
  // xRGB (X and Wayland's usual); any other form gets a converted copy.
  const bool straight = win && (win->format->format == SDL_PIXELFORMAT_RGB888 ||
                                win->format->format == SDL_PIXELFORMAT_ARGB8888) && !SDL_MUSTLOCK(win);
  if (opt_.headless) {
    frame = soft::Target(static_cast<uint32_t*>(surface_->pixels), surface_->w, surface_->h, surface_->pitch / 4);
  } else if (straight) {
    frame = soft::Target(static_cast<uint32_t*>(win->pixels), win->w, win->h, win->pitch / 4);
  } else if (win) {
    if (frame_px_.size() != static_cast<size_t>(out_w) * out_h) frame_px_.assign(static_cast<size_t>(out_w) * out_h, 0);
    stream_w_ = out_w, stream_h_ = out_h;
    frame = soft::Target(frame_px_.data(), out_w, out_h, out_w);
  } else {
    if (stream_w_ != out_w || stream_h_ != out_h || !stream_tex_) {
      if (stream_tex_) SDL_DestroyTexture(stream_tex_);
      stream_tex_ = SDL_CreateTexture(ren_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, out_w, out_h);
      stream_w_ = out_w, stream_h_ = out_h;
      frame_px_.assign(static_cast<size_t>(out_w) * out_h, 0);
    }
    frame = soft::Target(frame_px_.data(), out_w, out_h, out_w);
  }
  Rect4 vp = letterbox(out_w, out_h, vw, vh);
  cur_ = frame;
  if (vp.x > 0 || vp.y > 0 || v.angle != 0) soft::clear(cur_, 0);  // the bars, and the corners a turned view leaves
  if (v.angle == 0 && vp.w == sw && vp.h == sh && vp.x == std::floor(vp.x) && vp.y == std::floor(vp.y)) {
    // Upright at its own size (the usual case): the scene is drawn straight
    // into its place on the frame, saving a full copy.
    cur_.clip(static_cast<int>(vp.x), static_cast<int>(vp.y), sw, sh);
    soft::clear(cur_, bg);
    sxf.ox += vp.x, sxf.oy += vp.y;
    if (f.scene) draw_list(*f.scene, sxf, f.world);
  } else {
    if (scene_img_.w != sw || scene_img_.h != sh)
      scene_img_ = soft::Image{sw, sh, std::vector<uint32_t>(static_cast<size_t>(sw) * sh), {}};
    cur_ = soft::Target(scene_img_.px.data(), sw, sh, sw);
    soft::clear(cur_, bg);
    if (f.scene) draw_list(*f.scene, sxf, f.world);
    cur_ = frame;
    // The scene scaled to the letterbox and turned about the view's centre.
    double kx = vp.w / sw, ky = vp.h / sh;
    soft::Affine m = soft::turn_scale(kx, ky, v.angle);
    soft::pin(m, sw / 2.0, sh / 2.0, vp.x + vp.w / 2, vp.y + vp.h / 2);
    // Scaled or turned, the view is mixed between texels as a graphics card
    // would; a plain shift copies.
    if (v.angle != 0 || kx != 1 || ky != 1) soft::copy_smooth(cur_, scene_img_, m);
    else soft::draw_image(cur_, scene_img_, soft::Cell{0, 0, sw, sh}, m, soft::Tint{}, soft::Blend::Copy);
  }
  cur_ = frame;

  double gw = f.gui_width > 0 ? f.gui_width : vw, gh = f.gui_height > 0 ? f.gui_height : vh;
  cur_.clip(static_cast<int>(std::lround(vp.x)), static_cast<int>(std::lround(vp.y)), static_cast<int>(std::lround(vp.w)),
            static_cast<int>(std::lround(vp.h)));
  Xf oxf{vp.x, vp.y, vp.w / gw, vp.h / gh};
  if (f.overlay) draw_list(*f.overlay, oxf, f.world);
  if (touch_seen_) draw_virtual_keys(f.world, oxf);
  cur_.unclip();

  if (win) {
    if (!straight) {
      if (SDL_Surface* copy = SDL_CreateRGBSurfaceWithFormatFrom(frame_px_.data(), out_w, out_h, 32, out_w * 4,
                                                                 SDL_PIXELFORMAT_ARGB8888)) {
        SDL_BlitSurface(copy, nullptr, win, nullptr);
        SDL_FreeSurface(copy);
      }
    }
    SDL_UpdateWindowSurface(window_);
  } else if (!opt_.headless && stream_tex_) {
    SDL_UpdateTexture(stream_tex_, nullptr, frame_px_.data(), out_w * 4);
    SDL_RenderClear(ren_);
    SDL_RenderCopy(ren_, stream_tex_, nullptr, nullptr);
    SDL_RenderPresent(ren_);
  }
}

}  // namespace zt::sdl_impl
