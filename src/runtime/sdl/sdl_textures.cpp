// What the platform keeps painted: sprites and text lines as textures (or as
// our rasteriser's images), and the render targets.
#include "runtime/sdl/sdl_platform_internal.h"
#include <string_view>
#include <unordered_set>
#include "runtime/kinds.h"
#include "runtime/scene.h"

namespace zt::sdl_impl {

// Any surface as our rasteriser's image (empty when SDL cannot convert it).
soft::Image soft_image(SDL_Surface* s) {
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!c) return {};
  SDL_LockSurface(c);
  soft::Image img = soft::from_argb(static_cast<const uint32_t*>(c->pixels), c->w, c->h, c->pitch / 4);
  SDL_UnlockSurface(c);
  SDL_FreeSurface(c);
  return img;
}

// ---- Assets ----------------------------------------------------------------------

SdlPlatform::SpriteTex& SdlPlatform::sprite_tex(int index) {
  // An index that names no sprite (a layout or snapshot may set any number)
  // has nothing to paint: the table grows only to the catalogue's size.
  if (!sprite_def(index)) {
    no_sprite_ = SpriteTex{};
    no_sprite_.tried = true;
    return no_sprite_;
  }
  if (index >= static_cast<int>(sprites_.size())) sprites_.resize(static_cast<size_t>(index) + 1);
  SpriteTex& t = sprites_[static_cast<size_t>(index)];
  if (t.tried) return t;
  t.tried = true;
  const SpriteDef* d = sprite_def(index);
  if (!d) return t;
  t.frames = std::max(1, d->frames);
  t.fw = std::max(1, d->width);
  t.fh = std::max(1, d->height);
  SDL_Surface* strip = nullptr;
  if (!opt_.override_dir.empty()) {
    std::string path = opt_.override_dir + "/" + d->name + ".png";
    if (file_exists(path)) {
      // A picture of one frame, or of all frames side by side.
      if (SDL_Surface* img = IMG_Load(path.c_str())) {
        strip = img;
        t.fw = img->w % t.frames == 0 ? img->w / t.frames : img->w;
        if (img->w % t.frames != 0) t.frames = 1;
        t.fh = img->h;
        t.cols = t.frames;
      } else {
        std::fprintf(stderr, "zantrel: cannot read %s (%s); using our painted sprite\n", path.c_str(), IMG_GetError());
      }
    }
  }
  if (!strip && soft_) {
    // Our own painting, frame by frame as drawn (or ahead, by the painters).
    t.sheet = sheets_->sheet(index);
    t.cols = 1;
    t.rows = t.frames;
    return t;
  }
  if (!strip) {
    // A sprite of many frames (a 1500-frame timer) would make a strip wider
    // than renderers allow: its frames wrap into rows.
    t.cols = std::clamp(4096 / t.fw, 1, t.frames);
    t.rows = (t.frames + t.cols - 1) / t.cols;
    SpriteSheets::Sheet* sh = sheets_->sheet(index);
    if (!sh) return t;
    sheets_->paint_all(index, *sh);
    strip = SDL_CreateRGBSurfaceWithFormat(0, t.fw * t.cols, t.fh * t.rows, 32, SDL_PIXELFORMAT_ABGR8888);
    if (!strip) return t;
    SDL_LockSurface(strip);
    for (int f = 0; f < t.frames; ++f) {
      int fx = (f % t.cols) * t.fw, fy = (f / t.cols) * t.fh;
      for (int y = 0; y < t.fh; ++y)
        std::copy_n(sh->img.px.begin() + (static_cast<long>(f) * t.fh + y) * t.fw, t.fw,
                    reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(strip->pixels) + (fy + y) * strip->pitch) + fx);
    }
    SDL_UnlockSurface(strip);
    sh->img.px = {};  // the texture holds the pixels now
  }
  if (soft_) {
    // Frames stacked one under another, so each frame's pixels lie together
    // in memory: a turned draw walks a frame in every direction.
    soft::Image sheet = soft_image(strip);
    SDL_FreeSurface(strip);
    if (sheet.px.empty()) return t;
    soft::Image& img = t.img;
    img.w = t.fw;
    img.h = t.fh * t.frames;
    img.px.assign(static_cast<size_t>(img.w) * img.h, 0);
    for (int f = 0; f < t.frames; ++f) {
      int fx = (f % t.cols) * t.fw, fy = (f / t.cols) * t.fh;
      for (int y = 0; y < t.fh && fy + y < sheet.h; ++y)
        std::copy_n(sheet.px.begin() + static_cast<long>(fy + y) * sheet.w + fx, std::min(t.fw, sheet.w - fx),
                    img.px.begin() + static_cast<long>(f * t.fh + y) * img.w);
    }
    soft::index_rows(img);
    t.cols = 1;
    t.rows = t.frames;
    // A glow leaves wide clear margins; draws skip them, turned ones above all.
    t.tight.resize(static_cast<size_t>(t.frames));
    for (int f = 0; f < t.frames; ++f) {
      int x0 = t.fw, x1 = 0, y0 = t.fh, y1 = 0;
      for (int y = 0; y < t.fh; ++y) {
        uint32_t r = img.rows[static_cast<size_t>(f * t.fh + y)];
        int a = static_cast<int>(r & 0xFFFF), b = static_cast<int>(r >> 16);
        if (a >= b) continue;
        x0 = std::min(x0, a), x1 = std::max(x1, b), y0 = std::min(y0, y), y1 = std::max(y1, y + 1);
      }
      t.tight[static_cast<size_t>(f)] = x0 < x1 ? soft::Cell{x0, y0, x1 - x0, y1 - y0} : soft::Cell{0, 0, 0, 0};
    }
    return t;
  }
  t.tex = SDL_CreateTextureFromSurface(ren_, strip);
  if (!t.tex) std::fprintf(stderr, "zantrel: cannot make a texture for %s (%s)\n", d->name.c_str(), SDL_GetError());
  else SDL_SetTextureBlendMode(t.tex, SDL_BLENDMODE_BLEND);
  SDL_FreeSurface(strip);
  return t;
}

SdlPlatform::TextTex* SdlPlatform::text_tex(const std::string& font, const std::string& line) {
  std::string key = font;
  key += '\x1f';
  key += line;
  auto it = text_cache_.find(key);
  if (it != text_cache_.end()) {
    it->second.used = frame_no_;
    return &it->second;
  }
  SDL_Surface* s = fonts_.render(font, line);
  if (!s) return nullptr;
  TextTex t;
  t.w = s->w;
  t.h = s->h;
  t.used = frame_no_;
  if (soft_) {
    // Only the 1:1 copy is kept; the full size is made again if the line is
    // ever drawn large.
    t.half = soft::half_size(soft_image(s));
    SDL_FreeSurface(s);
    if (t.half.px.empty()) return nullptr;
    text_bytes_ += t.half.px.size() * 4;
    return &text_cache_.emplace(std::move(key), std::move(t)).first->second;
  }
  t.tex = SDL_CreateTextureFromSurface(ren_, s);
  SDL_FreeSurface(s);
  if (!t.tex) return nullptr;
  SDL_SetTextureBlendMode(t.tex, SDL_BLENDMODE_BLEND);
  return &text_cache_.emplace(std::move(key), std::move(t)).first->second;
}

void SdlPlatform::trim_text_cache() {
  // Lines not drawn for a few seconds go; steady text stays cached. In
  // software the pixels live in main memory: past a budget, every line not
  // drawn this frame goes too.
  constexpr size_t kSoftTextBudget = 8u << 20;
  if (text_cache_.size() < 400 && text_bytes_ <= kSoftTextBudget) return;
  for (int pass = 0; pass < 2; ++pass) {
    int64_t keep = pass == 0 ? 120 : 0;
    for (auto it = text_cache_.begin(); it != text_cache_.end();) {
      if (frame_no_ - it->second.used > keep) {
        if (it->second.tex) SDL_DestroyTexture(it->second.tex);
        text_bytes_ -= (it->second.img.px.size() + it->second.half.px.size()) * 4;
        it = text_cache_.erase(it);
      } else {
        ++it;
      }
    }
    if (text_bytes_ <= kSoftTextBudget) break;
  }
}

SDL_Texture* SdlPlatform::ensure_target(SDL_Texture*& t, int& tw, int& th, int w, int h) {
  if (t && tw == w && th == h) return t;
  if (t) SDL_DestroyTexture(t);
  t = SDL_CreateTexture(ren_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  tw = w;
  th = h;
  return t;
}

// When a scene begins, the sprites of its entities go to the front of the
// painters' queue, then those the next scenes of the list place; the first
// time, the whole list's, in its order. What is still not painted when drawn
// is painted then, one frame at a time.
void SdlPlatform::prepare_scene(const World& w) {
  std::vector<int> first;
  for (const Entity* e : w.entities())
    if (e->alive && e->sprite >= 0) first.push_back(e->sprite);
  const auto& scenes = w.scenes();
  if (scene_sprites_.size() != scenes.size()) scene_sprites_.assign(scenes.size(), {});
  // The sprites a scene's layout places: each kind's once, found once.
  auto placed = [&](size_t k) -> const std::vector<int>& {
    auto& [done, list] = scene_sprites_[k];
    if (done) return list;
    done = true;
    std::unordered_set<std::string_view> kinds;
    for (const Placed& p : scenes[k].layout)
      if (kinds.insert(p.kind).second)
        if (const KindInfo* info = Kinds::get().find(p.kind); info && !info->sprite.empty())
          list.push_back(sprite_index(info->sprite));
    return list;
  };
  const int at = std::max(0, w.scene_index(w.scene_name()));
  const size_t next = queued_scenes_ ? std::min<size_t>(scenes.size(), 2) : scenes.size();
  for (size_t k = 1; k <= next && !scenes.empty(); ++k) {
    const auto& l = placed((static_cast<size_t>(at) + k) % scenes.size());
    first.insert(first.end(), l.begin(), l.end());
  }
  queued_scenes_ = true;
  sheets_->ahead(first);
}

}  // namespace zt::sdl_impl
