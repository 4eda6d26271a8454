#include "elements/reveal.h"
#include "runtime/world.h"

namespace zt {

void reveal_step(Entity& e, const RevealProfile& p, int& appear, int& image_choose) {
  const double d = e.distance_to(p.reference);
  const double s = p.step;

  if (p.angle_rule) e.angle = e.direction();

  // A reveal starts only from fully hidden and a fade only from fully shown;
  // each then runs to its end whatever the distance does. The tolerance makes
  // ten steps of 0.1 count as exactly 1 (and back as exactly 0).
  if (flt(d, p.radius) && fle(e.alpha, 0)) {
    appear = 1;
    image_choose = 1;
  } else if (fgt(d, p.radius) && fge(e.alpha, 1)) {
    appear = 0;
  }

  if (p.heading_reset && fge(e.alpha, 1) && fne(e.direction(), 0)) e.set_direction(0);

  if (appear == 0 && fgt(e.alpha, 0)) {
    e.alpha -= s;
    if (p.scales) {
      e.scale_x -= s;
      e.scale_y -= s;
    }
    if (p.turns) e.set_direction(e.direction() - 36);
  }
  if (appear == 1 && flt(e.alpha, 1)) {
    e.alpha += s;
    if (p.scales) {
      e.scale_x += s;
      e.scale_y += s;
    }
    if (p.turns) e.set_direction(e.direction() + 36);
  }

  if (image_choose == 1) {
    if (p.picks_frame()) e.frame = static_cast<double>(e.world->rng.integer_range(p.frame_lo, p.frame_hi));
    image_choose = 0;
  }
}

void reveal_hide(Entity& e, const RevealProfile& p, int& appear, int& image_choose) {
  e.alpha = 0;
  e.scale_x = e.scale_y = p.scales ? 0 : 1;
  appear = 0;
  image_choose = 0;
}

namespace {
// The strict test shared by the frame swap and the near effect: at exactly
// the radius appear keeps its value.
void near_test(Entity& e, const RevealProfile& p, int& appear) {
  const double d = e.distance_to(p.reference);
  if (flt(d, p.radius)) {
    appear = 1;
  } else if (fgt(d, p.radius)) {
    appear = 0;
  }
}
}  // namespace

void frame_swap_step(Entity& e, const RevealProfile& p, int& appear) {
  near_test(e, p, appear);
  e.frame = appear == 1 ? 0 : 1;
}

void near_effect_step(Entity& e, const RevealProfile& p, int& appear) {
  near_test(e, p, appear);
  if (appear == 1) e.world->particles.effect(Effect::Flare, e.x, e.y, EffectSize::Small, c_white, true);
}

}  // namespace zt
