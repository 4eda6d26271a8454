// The front end's kinds and the sprites they draw or collide with. The art
// catalogue paints the sprites by name; the sizes, origins, frame counts and
// masks here are what the scenes' layouts and the rules rely on.
#include <string>
#include <vector>
#include "frontend/customise.h"
#include "frontend/loading.h"
#include "frontend/namebox.h"
#include "frontend/options.h"
#include "frontend/splash.h"
#include "frontend/title.h"
#include "frontend/title_run.h"
#include "runtime/assets.h"
#include "frontend/controls_screen.h"
#include "runtime/kinds.h"
#include "runtime/world.h"
#include "state/game.h"
#include "state/roles.h"
#include "state/subsystems.h"

namespace zt {

namespace {

enum class Origin { Centre, TopLeft, Caption, LeftMiddle };

// A sprite whose mask is its whole image.
void sprite(const char* name, int w, int h, int frames, Origin o = Origin::Centre) {
  SpriteDef d;
  d.name = name;
  d.width = w;
  d.height = h;
  d.frames = frames;
  d.bbox_right = w;
  d.bbox_bottom = h;
  switch (o) {
    case Origin::Centre: d.origin_x = w / 2.0; d.origin_y = h / 2.0; break;
    case Origin::TopLeft: break;
    // Caption buttons: the caption stands centred at (x + 32, y + 16).
    case Origin::Caption: d.origin_x = w / 2.0 - 32; d.origin_y = 0; break;
    case Origin::LeftMiddle: d.origin_x = 0; d.origin_y = h / 2.0; break;
  }
  add_sprite(d);
}

template <class T>
void kind(const char* name, const char* spr, double depth = 0, std::vector<std::string> touches = {},
          bool solid = false) {
  KindInfo k;
  k.name = name;
  k.sprite = spr;
  k.depth = depth;
  k.touches = std::move(touches);
  k.solid = solid;
  Kinds::get().add<T>(std::move(k));
}

// Depths: the start prompt and the fade over everything; buttons above the
// panel dressing; the backdrop behind.
constexpr double kFadeDepth = -100000;
constexpr double kButtonDepth = -20;
constexpr double kHeadingDepth = -15;
constexpr double kBackdropDepth = 20;
constexpr double kPanelOverDepth = -500;  // the Controls screen over the options panel

// The time the name box gives before it takes the name as it stands: its
// animation of this many frames at anim_speed 1 (30 s at 50 frames a second).
constexpr int kNameboxFrames = 1500;

void declare_sprites() {
  // Splash (a 640 by 480 scene; everything centred on its point).
  sprite("spr_logo", 320, 160, 1);
  // The jumping figure stands on top of the logo's word, not over it.
  sprite("spr_logo_jump", 96, 96, 4);
  {
    SpriteDef d = *sprite_def(sprite_index("spr_logo_jump"));
    d.origin_y = 96 + 44;
    add_sprite(d);
  }
  sprite("spr_title_jump_spark", 32, 32, 6);
  sprite("spr_quorv_presents", 360, 120, 1);
  sprite("spr_game_title", 480, 140, 8);
  sprite("spr_game_title_2", 480, 140, 8);

  // Title scene: the camera carrier and the triggers are masks only.
  sprite("spr_camera_title", 32, 32, 1);
  sprite("spr_show", 32, 32, 1);
  sprite("spr_press_title", 360, 32, 4);
  sprite("spr_title_effect", 1, 1, 1, Origin::TopLeft);
  sprite("spr_title_background", 480, 336, 16);
  sprite("spr_background_destroy", 480, 336, 8);
  sprite("spr_credits_title", 288, 56, 3);
  sprite("spr_start_game_title", 288, 56, 8);
  sprite("spr_quorv_games", 224, 64, 2);
  sprite("spr_music_credit", 320, 56, 1);
  sprite("spr_title_loading", 160, 24, 4);
  // Main and start-game buttons stand on their top-left corner, 192 by 48,
  // so a column at x 1152 is centred on x 1248.
  for (const char* s : {"spr_title_play", "spr_title_Options", "spr_title_credits", "spr_title_Exit",
                        "spr_title_press_new", "spr_title_load_press"})
    sprite(s, 192, 48, 2, Origin::TopLeft);
  // The back arrow points right; the arrows right of the main panel are mirrored.
  sprite("spr_arrow_back", 48, 48, 2);

  // The miniature run.
  sprite("spr_title_player", 16, 16, 1);
  sprite("spr_title_wall_move", 32, 32, 7, Origin::TopLeft);
  sprite("spr_title_spikes_move", 32, 32, 6, Origin::TopLeft);
  // A low pad: the byte rises off it within a frame, so one pass asks for one jump.
  sprite("spr_title_player_jump", 16, 8, 6, Origin::TopLeft);
  sprite("spr_wall_title", 32, 32, 6, Origin::TopLeft);
  sprite("spr_spikes_title", 32, 32, 6, Origin::TopLeft);

  // Options panel: labels 176 by 32 on their corner, buttons 128 by 32 centred
  // on (x + 32, y + 16) like the caption buttons.
  for (const char* s : {"spr_title_screen_full", "spr_how_to_play", "spr_title_change_music", "spr_BG_choose"})
    sprite(s, 176, 32, 1, Origin::TopLeft);
  sprite("spr_title_press_full", 128, 32, 2, Origin::Caption);
  sprite("spr_title_press_2", 128, 32, 2, Origin::Caption);
  // The Controls screen: its options row, its action rows and its two buttons.
  sprite("spr_controls_button", 128, 32, 2, Origin::Caption);
  // The labels of the two rows above the panel's four, in the same look.
  sprite("spr_controls_label", 176, 32, 1, Origin::TopLeft);
  sprite("spr_ghost_label", 176, 32, 1, Origin::TopLeft);
  sprite("spr_ghost_off", 128, 32, 2, Origin::Caption);
  sprite("spr_ghost_on", 128, 32, 2, Origin::Caption);
  sprite("spr_control_row", 520, 36, 1, Origin::TopLeft);
  sprite("spr_controls_reset", 128, 40, 2);
  sprite("spr_controls_back", 128, 40, 2);
  sprite("spr_bg_color", 128, 32, 1, Origin::Caption);
  sprite("spr_bg_color_frame", 144, 36, 2);

  // Name box: its animation is the time left (the box draws its own panel).
  sprite("spr_namebox", 8, 8, kNameboxFrames);

  // Customisation.
  sprite("spr_choose_color", 16, 16, 1);
  for (const char* s : {"spr_c1_button", "spr_c2_button", "spr_c3_button", "spr_shape_button"})
    sprite(s, 160, 32, 1, Origin::Caption);
  sprite("spr_choice_frame", 136, 38, 2);
  sprite("spr_decrease", 32, 32, 3, Origin::TopLeft);
  sprite("spr_increase", 32, 32, 3, Origin::TopLeft);
  sprite("spr_object166", 112, 32, 4, Origin::TopLeft);

  // Loading and prompt screens. The flyer's long tail trails to the right of
  // its point, so it is still in the scene when its timer moves the game on.
  sprite("spr_load_bar", 96, 12, 4, Origin::LeftMiddle);
  sprite("spr_fweee", 384, 32, 1, Origin::LeftMiddle);
  sprite("spr_no_save", 440, 120, 1);
  sprite("spr_arrow_one", 32, 32, 1);
  sprite("spr_arrow_choose", 24, 12, 1);
}

}  // namespace

void register_frontend_kinds() {
  if (Kinds::get().find("logo")) return;
  declare_sprites();

  // Splash.
  kind<logo>("logo", "spr_logo");
  kind<logo_jump>("logo_jump", "spr_logo_jump", -1);
  kind<title_jump_spark>("title_jump_spark", "spr_title_jump_spark", -2, {"logo_jump", "title_jump_spark"});
  kind<quorv_presents>("quorv_presents", "spr_quorv_presents");
  kind<game_title>("game_title", "spr_game_title");
  kind<game_title_2>("game_title_2", "spr_game_title_2", -99);

  // Title scene.
  kind<camera_title>("camera_title", "spr_camera_title");
  kind<press_title>("press_title", "spr_press_title", -99999);
  kind<title_effect>("title_effect", "", kFadeDepth);
  kind<title_background>("title_background", "spr_title_background", kBackdropDepth);
  kind<background_destroy>("background_destroy", "spr_background_destroy", kBackdropDepth);
  kind<credits_title>("credits_title", "spr_credits_title", kHeadingDepth);
  kind<start_game_title>("start_game_title", "spr_start_game_title", kHeadingDepth);
  kind<music_credit>("music_credit", "spr_music_credit", kHeadingDepth);
  kind<title_loading>("title_loading", "spr_title_loading", kHeadingDepth);
  kind<quorv_games>("quorv_games", "spr_quorv_games", kButtonDepth);
  kind<title_play>("title_play", "spr_title_play", kButtonDepth);
  kind<title_Options>("title_Options", "spr_title_Options", kButtonDepth);
  kind<title_credits>("title_credits", "spr_title_credits", kButtonDepth);
  kind<title_Exit>("title_Exit", "spr_title_Exit", kButtonDepth);
  kind<title_press_new>("title_press_new", "spr_title_press_new", kButtonDepth);
  kind<title_load_press>("title_load_press", "spr_title_load_press", kButtonDepth);
  kind<arrow_back>("arrow_back", "spr_arrow_back", kButtonDepth);
  kind<arrow_back_2>("arrow_back_2", "spr_arrow_back", kButtonDepth);
  kind<arrow_back_3>("arrow_back_3", "spr_arrow_back", kButtonDepth);
  kind<show>("show", "spr_show", 0, {"camera_title"});
  kind<show_2>("show_2", "spr_show", 0, {"camera_title"});
  kind<show_3>("show_3", "spr_show", 0, {"camera_title"});
  kind<show_4>("show_4", "spr_show", 0, {"camera_title"});

  // The miniature run. The floor kind is solid so the runtime puts the byte
  // back before its landing rule runs.
  kind<title_player>("title_player", "spr_title_player", -5, {roles::floor_kind});
  kind<title_wall_move>("title_wall_move", "spr_title_wall_move");
  kind<title_spikes_move>("title_spikes_move", "spr_title_spikes_move");
  kind<title_player_jump>("title_player_jump", "spr_title_player_jump", 1, {"title_player", "choose_color"});
  kind<wall_title>("wall_title", "spr_wall_title", 0, {}, true);
  kind<spikes_title>("spikes_title", "spr_spikes_title");

  // Options panel.
  kind<title_screen_full>("title_screen_full", "spr_title_screen_full", kButtonDepth);
  kind<how_to_play>("how_to_play", "spr_how_to_play", kButtonDepth);
  kind<title_change_music>("title_change_music", "spr_title_change_music", kButtonDepth);
  kind<BG_choose>("BG_choose", "spr_BG_choose", kButtonDepth);
  kind<title_press_full>("title_press_full", "spr_title_press_full", kButtonDepth);
  kind<title_press_2>("title_press_2", "spr_title_press_2", kButtonDepth);
  kind<bg_color>("bg_color", "spr_bg_color", kButtonDepth);
  kind<controls_button>("controls_button", "spr_controls_button", kButtonDepth);
  kind<controls_panel>("controls_panel", "", kPanelOverDepth);
  kind<control_row>("control_row", "spr_control_row", kPanelOverDepth - 1);
  kind<controls_reset>("controls_reset", "spr_controls_reset", kPanelOverDepth - 1);
  kind<controls_back>("controls_back", "spr_controls_back", kPanelOverDepth - 1);
  add_scene_code("room_title_screen", [](World& w) { w.create<controls_button>(kControlsButtonX, kControlsButtonY); });
  kind<titlle_how_play>("titlle_how_play", "", kButtonDepth);

  // Name box.
  kind<namebox>("namebox", "spr_namebox");

  // Customisation.
  kind<choose_color>("choose_color", "spr_choose_color", -5, {roles::floor_kind});
  kind<c1_button>("c1_button", "spr_c1_button", kButtonDepth);
  kind<c2_button>("c2_button", "spr_c2_button", kButtonDepth);
  kind<c3_button>("c3_button", "spr_c3_button", kButtonDepth);
  kind<shape_button>("shape_button", "spr_shape_button", kButtonDepth);
  kind<decrease>("decrease", "spr_decrease", kButtonDepth);
  kind<increase>("increase", "spr_increase", kButtonDepth);
  kind<object166>("object166", "spr_object166", kButtonDepth);
  kind<color_keys>("color_keys", "", -30);

  // Loading and prompt screens.
  kind<load_bar>("load_bar", "spr_load_bar");
  kind<fweee>("fweee", "spr_fweee", -1);
  kind<no_save>("no_save", "spr_no_save");
  kind<arrow_one>("arrow_one", "spr_arrow_one");
  kind<arrow_choose>("arrow_choose", "spr_arrow_choose");
}

}  // namespace zt
