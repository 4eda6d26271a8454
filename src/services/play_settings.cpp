/*
 * Carries the player's settings between the ini file, a PlaySettings value and the running world.
 * Loading brings each value into its allowed range, applying spreads it over the world's
 * presentation, assists and platform, and play_settings reads the world back into percentages.
 * Saving merges into the existing file instead of replacing it. The `livesplit` text travels only
 * between file and struct, not through the world.
 */
#include "services/play_settings.h"
#include <algorithm>
#include <cmath>
#include "art/sprites.h"
#include "progression/runs.h"
#include "runtime/assets.h"
#include "runtime/save_area.h"
#include "runtime/ini.h"
#include "runtime/world.h"

namespace zt {

namespace {


// Clamps, then rounds to the nearest ten: 47 gives 50, 300 with a top of 100 gives 100. `lo` and
// `hi` must be multiples of ten, or rounding could leave the range. NaN has to be caught first,
// because clamp lets it through and its cast to int is undefined.
int stepped(double v, int lo, int hi, int def) {
  if (!std::isfinite(v)) return def;
  const double r = std::round(std::clamp(v, static_cast<double>(lo), static_cast<double>(hi)) / 10) * 10;
  return static_cast<int>(r);
}

// Any number other than 0 counts as on.
bool flag(const IniFile& ini, const char* section, const char* key, bool def) {
  return ini.read_number(section, key, def ? 1 : 0) != 0;
}

}  // namespace

PlaySettings load_play_settings(const std::string& save_dir) {
  PlaySettings s;
  const SaveArea area(save_dir);
  if (area.kind(kPlaySettingsFile) != SaveKind::File) return s;
  auto text = area.read(kPlaySettingsFile, 64u << 10);
  if (!text) return s;
  const IniFile ini = IniFile::parse(*text);
  // One line the parser skipped is enough to reject the whole file. A file that merely could not
  // be read is left where it is.
  if (ini.skipped_lines > 0) {
    area.set_aside_damaged(kPlaySettingsFile);
    return s;
  }
  // The default is passed twice: for a missing entry and for a number that is not finite.
  s.music = stepped(ini.read_number("volume", "music", s.music), 0, 100, s.music);
  s.effects = stepped(ini.read_number("volume", "effects", s.effects), 0, 100, s.effects);
  s.reduce_flashing = flag(ini, "comfort", "reduce_flashing", s.reduce_flashing);
  s.safe_hazards = flag(ini, "comfort", "safe_hazards", s.safe_hazards);
  s.large_text = flag(ini, "comfort", "large_text", s.large_text);
  s.extra_effects = flag(ini, "feel", "extra_effects", s.extra_effects);
  s.speed = stepped(ini.read_number("assists", "speed", s.speed), 50, 100, s.speed);
  s.invincible = flag(ini, "assists", "invincible", s.invincible);
  s.timer = flag(ini, "timer", "show", s.timer);
  s.livesplit = ini.read_text("timer", "livesplit", "");
  return s;
}

bool save_play_settings(const std::string& save_dir, const PlaySettings& s) {
  const SaveArea area(save_dir);
  IniFile ini;
  if (auto text = area.kind(kPlaySettingsFile) == SaveKind::File ? area.read(kPlaySettingsFile, 64u << 10)
                                                                   : std::nullopt) {
    IniFile old = IniFile::parse(*text);
    // Old contents are kept only when every line parsed; otherwise the file is rebuilt from `s`
    // alone.
    if (old.skipped_lines == 0) ini = std::move(old);
  }
  ini.write_number("volume", "music", s.music);
  ini.write_number("volume", "effects", s.effects);
  ini.write_number("comfort", "reduce_flashing", s.reduce_flashing ? 1 : 0);
  ini.write_number("comfort", "safe_hazards", s.safe_hazards ? 1 : 0);
  ini.write_number("comfort", "large_text", s.large_text ? 1 : 0);
  ini.write_number("feel", "extra_effects", s.extra_effects ? 1 : 0);
  ini.write_number("assists", "speed", s.speed);
  ini.write_number("assists", "invincible", s.invincible ? 1 : 0);
  ini.write_number("timer", "show", s.timer ? 1 : 0);
  // play_settings leaves this text empty, so writing it regardless would wipe the stored entry. It
  // also means that an empty value cannot clear it.
  if (!s.livesplit.empty()) ini.write_text("timer", "livesplit", s.livesplit);
  return area.write(kPlaySettingsFile, ini.serialise()) == SaveStatus::Ok;
}

PlaySettings play_settings(const World& w) {
  const Presentation& p = w.presentation;
  PlaySettings s;
  // Rounded because a fraction times 100 can land just under the whole number, and a plain cast
  // would then lose a percent.
  s.music = static_cast<int>(std::lround(p.music_volume * 100));
  s.effects = static_cast<int>(std::lround(p.effects_volume * 100));
  s.reduce_flashing = p.calm_flashes;
  s.safe_hazards = p.safe_hazards;
  s.large_text = p.large_text;
  s.extra_effects = p.extra_effects;
  s.speed = static_cast<int>(std::lround(p.pace * 100));
  s.invincible = w.assists.invincible;
  s.timer = p.timer;
  return s;
}

void apply_play_settings(World& w, const PlaySettings& s) {
  Presentation& p = w.presentation;
  p.music_volume = s.music / 100.0;
  p.effects_volume = s.effects / 100.0;
  p.calm_flashes = s.reduce_flashing;
  // The death's shake and the start marker's wobble, a fifth as wide.
  p.view_turn = s.reduce_flashing ? 0.2 : 1;
  p.safe_hazards = s.safe_hazards;
  // Cleared first, so turning the setting off drops the earlier table. When on, the table has one
  // entry per sprite in the order of all_sprites(); sprites declared later have no entry until
  // this runs again.
  p.sprite_swap.clear();
  if (s.safe_hazards) {
    const auto& sprites = all_sprites();
    p.sprite_swap.assign(sprites.size(), -1);
    for (size_t i = 0; i < sprites.size(); ++i)
      p.sprite_swap[i] = sprite_index(art::safe_hazard_name(sprites[i].name));
  }
  p.large_text = s.large_text;
  p.extra_effects = s.extra_effects;
  p.pace = s.speed / 100.0;
  p.timer = s.timer;
  w.assists.invincible = s.invincible;
  // A world may have no platform; its volumes are still kept in the presentation.
  if (w.platform) w.platform->set_volume(p.music_volume, p.effects_volume);
}

void install_play_settings(World& w) { apply_play_settings(w, load_play_settings(w.save_dir)); }

}  // namespace zt
