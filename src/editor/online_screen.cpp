/*
 * Lets the player browse, play, like, race and upload shared levels on top of the slot scene, by
 * turning input into requests and their later answers into state. online_input takes the replies
 * that have come, then maps keys, pad and pointer to an Action for act(), which sends a request
 * and returns at once. take_replies() picks the answer up in a later frame, and may send a
 * follow-up request or start the level. online_draw shows the same OnlineScreen state without
 * changing it. As nothing waits for the server, what an answer is wanted for stays in that state
 * (play_when_fetched, race_run) until it comes.
 */
#include "editor/online_screen.h"
#include <algorithm>
#include <memory>
#include <vector>
#include "editor/share.h"
#include "progression/runs.h"
#include "runtime/save_area.h"
#include "runtime/world.h"
#include "services/online.h"
#include "state/game_state.h"
#include "state/save_files.h"

namespace zt {

namespace {

// The only scene the screen opens in; online_input closes it when the world is in another one.
constexpr const char* kSlotScene = "rm_level_creator_choose";
// Indexed by OnlineScreen::sort, sent to the server as they stand and drawn after "Sort: ".
// Action::Sort wraps at 3, so a new order here needs that number changed too.
constexpr const char* kSorts[] = {"new", "likes", "clears"};
constexpr int kPadB = PB_EAST, kPadA = PB_SOUTH, kPadY = PB_NORTH, kPadX = PB_WEST, kPadLB = PB_LB, kPadRB = PB_RB,
              kPadBack = PB_BACK;
// Offsets from the view's top. Twenty rows of 15 from 86 end at 386, which leaves them clear of
// the bar at 408; drawing and the pointer test both use these two values.
constexpr double kRowTop = 86, kRowH = 15;
constexpr double kBarY = 408, kBarH = 24;

// The order is the bar's order from left to right: the value indexes kActionNames and the key
// names in online_draw, and a click on button i is cast back to an Action. Change all three lists
// together and keep Count last.
enum class Action { Play, Like, Board, Sort, Upload, Submit, Server, Back, Count };
constexpr const char* kActionNames[] = {"PLAY", "LIKE", "BOARD", "SORT", "UPLOAD", "SUBMIT", "SERVER", "BACK"};
// Eight buttons from x = 20: the last starts at 20 + 7 * 76 = 552 and ends at 625, inside the
// panel's right edge at 632. The 3 pixels between step and width keep neighbours from both taking
// one click.
constexpr double kButtonStep = 76, kButtonW = 73;

struct OnlineScreen {
  bool open = false;
  bool board = false;  // the board of the chosen level, not the list
  // page counts from 1, as it is sent and shown; sort and the two rows count from 0. The list and
  // the board keep separate rows, so closing a board returns to the level it was opened from.
  int sort = 0, page = 1, row = 0, board_row = 0;
  std::vector<OnlineLevel> levels;
  std::vector<OnlineTime> times;
  std::string board_of;  // the level id the board is of
  // Ids liked since this state was made; it is neither saved nor filled from the server here.
  std::vector<std::string> liked;
  std::string status;
  // Typing the server's address (SERVER): what is typed so far.
  bool typing = false;
  std::string typed;
  std::unique_ptr<OnlineClient> client;
  // The address the client was made with; client() compares it with the one set now to know when
  // to make a new one.
  std::string client_url;
  // What to do once a level's file comes: play it, or race a record in it.
  std::string play_when_fetched;
  std::string race_run;  // the run to race, once its level is fetched
};

// The screen's state, the world's own (it outlives the slot screen's scenes).
OnlineScreen& screen(World& w) { return w.feature<OnlineScreen>(); }

// A negative count means no time yet and shows as "-". The 50 is the shared level's frames a
// second, so 100 frames are two seconds.
std::string frames_text(int64_t frames) { return frames < 0 ? "-" : seconds_text(frames, 50); }

// The client for the server set now; none when no server is set.
OnlineClient* client(World& w) {
  OnlineScreen& s = screen(w);
  const std::string url = online_server(w.save_dir);
  // Dropping the client also stops take_replies, so nothing more is taken from a server that has
  // been forgotten.
  if (url.empty() || !online_available()) {
    s.client.reset();
    s.client_url.clear();
    return nullptr;
  }
  // Made on first use and kept while the address stays the same, since requests under way and
  // their answers belong to this object.
  if (!s.client || s.client_url != url) {
    const std::string key = online_player_key(w.save_dir);
    if (key.empty()) return nullptr;
    s.client = std::make_unique<OnlineClient>(url, key);
    s.client_url = url;
  }
  return s.client.get();
}

std::string no_server_line() {
  return online_available() ? "No level server set: SERVER (A) to type its address, or start with --server URL"
                            : "Online levels are not part of this build";
}

// Only asks: the old rows stay on screen and can still be chosen until the List answer replaces
// them.
void refresh(World& w) {
  OnlineScreen& s = screen(w);
  OnlineClient* c = client(w);
  if (!c) {
    s.status = no_server_line();
    return;
  }
  s.status = "Asking the level server...";
  c->list(kSorts[s.sort], s.page);
}

// The pointer is into s.levels, so it must not be kept past the next List answer. An empty list or
// a row beyond its end gives nullptr.
const OnlineLevel* chosen(OnlineScreen& s) {
  return s.row >= 0 && s.row < static_cast<int>(s.levels.size()) ? &s.levels[static_cast<size_t>(s.row)] : nullptr;
}

// The level's file, checked here as an import is and taken into the first
// free slot (or found there already), then played as a level of its own.
void play_level(World& w, const std::string& text) {
  OnlineScreen& s = screen(w);
  const SaveArea area = w.save_area();
  // The import reads a file by its path, so the fetched text goes to a file in the save area
  // first; that file is removed again whether the import succeeds or not.
  if (area.write(save_files::kDownload, text) != SaveStatus::Ok) {
    s.status = "The level could not be kept: the save folder cannot be written";
    return;
  }
  const ImportResult r = import_shared_level(area, area.path(save_files::kDownload));
  area.remove(save_files::kDownload);
  // Recognised by the wording keep_shared_level uses in share.cpp; changing that sentence there
  // would make a level already in a slot count as refused here.
  const bool had = r.message.find("holds this level already") != std::string::npos;
  if (!r.ok && !had) {
    // Refusals read "refused PATH: reason"; the text after the first ": " is shown, so "refused
    // a/b: has no goal" becomes "has no goal". A message without ": " is shown whole.
    s.status = r.message.substr(r.message.find(": ") == std::string::npos ? 0 : r.message.find(": ") + 2);
    return;
  }
  std::string err;
  auto def = parse_tiled_scene(text, kSharedLevelName, err);
  if (!def) {
    s.status = "The level cannot be read: " + err;
    return;
  }
  // A run that cannot be parsed is dropped and the level still starts, without a ghost. Clearing
  // it keeps the next level played from racing the same record.
  if (!s.race_run.empty()) {
    std::string rerr;
    if (auto rec = parse_run(s.race_run, rerr)) race_run_next(w, *rec);
    s.race_run.clear();
  }
  // The scene has to be added before goto_scene can find it by name. With open cleared,
  // online_input returns right after take_replies instead of handling this frame's keys as menu
  // input.
  w.add_scene(std::move(*def));
  s.open = false;
  w.goto_scene(kSharedLevelName);
}

// The best run kept of a shared level (records/user_level-<hash>/best.run), or empty.
std::string best_run_of(World& w, const std::string& level_text) {
  // The level's hash is taken from the proof it carries, so a level with no readable proof gives
  // an empty string, as does one with no best run kept.
  auto proof = shared_level_proof(level_text);
  if (!proof) return "";
  const SaveArea area = w.save_area();
  const std::string rel = level_records(std::string(kSharedLevelName) + "-" + proof->hash) + "/" + save_files::kBestRun;
  return area.exists(rel) ? area.read(rel, 4u << 20).value_or("") : "";
}

void take_replies(World& w) {
  OnlineScreen& s = screen(w);
  if (!s.client) return;
  for (OnlineReply& r : s.client->take()) {
    if (!r.ok) {
      s.status = r.message;
      continue;
    }
    switch (r.what) {
      case OnlineReply::List:
        s.levels = std::move(r.levels);
        // The new page may be shorter: row 12 with 5 levels becomes 4, and an empty list gives 0.
        s.row = std::clamp(s.row, 0, std::max(0, static_cast<int>(s.levels.size()) - 1));
        s.status = s.levels.empty() ? (s.page > 1 ? "No more levels" : "No levels on the server yet")
                                    : std::to_string(s.levels.size()) + " levels, page " + std::to_string(s.page);
        break;
      case OnlineReply::Level:
        // Both playing and submitting fetch the level. Playing notes the id in play_when_fetched
        // before it asks and submitting notes nothing, so a matching id means play.
        if (s.play_when_fetched == r.id) {
          s.play_when_fetched.clear();
          play_level(w, r.body);
        } else if (!r.body.empty()) {
          // Fetched for its best run: submit that.
          const std::string run = best_run_of(w, r.body);
          if (run.empty()) s.status = "You have not reached the goal of this level yet: play it first";
          else {
            s.status = "Sending your best run...";
            s.client->submit_time(r.id, run);
          }
        }
        break;
      case OnlineReply::Like:
      case OnlineReply::Time:
      case OnlineReply::Upload:
        s.status = r.message;
        // The counts on screen are the server's, so a like, a time or a new level shows once the
        // list has been asked for again.
        refresh(w);
        break;
      case OnlineReply::Board:
        s.times = std::move(r.times);
        // Taken from the answer rather than the chosen row, so a race asks for a run of the level
        // whose times are shown, even if the row has moved since.
        s.board_of = r.id;
        s.board = true;
        s.board_row = 0;
        s.status = s.times.empty() ? "No times yet" : "Enter races the chosen record as a ghost";
        break;
      case OnlineReply::Run:
        // A race takes two fetches, first the run and then its level. The run waits here until the
        // Level answer reaches play_level, which hands it to race_run_next before the scene
        // changes.
        s.race_run = r.body;
        s.play_when_fetched = r.id;
        s.client->level(r.id);
        s.status = "Fetching the level to race in...";
        break;
    }
  }
}

// Server and Back come before the client is asked for, so an address can be typed and the screen
// left when no server is set. Sort and Upload come before the check for a chosen level, as they
// work on an empty list.
void act(World& w, Action a) {
  OnlineScreen& s = screen(w);
  if (a == Action::Server) {
    s.typing = true;
    s.typed = online_server(w.save_dir);
    if (s.typed.empty()) s.typed = "http://";
    return;
  }
  // Back goes one step at a time: from the board to the list, then from the list to the slot
  // screen.
  if (a == Action::Back) {
    if (s.board) {
      s.board = false;
    } else {
      // A level still on its way is not played once the player has left.
      s.open = false;
      s.play_when_fetched.clear();
      s.race_run.clear();
    }
    return;
  }
  OnlineClient* c = client(w);
  if (!c) {
    s.status = no_server_line();
    return;
  }
  // On the board Play means race, and the other actions that get this far do nothing. The record
  // is asked for by its rank, not by its row.
  if (s.board) {
    if (a == Action::Play && s.board_row < static_cast<int>(s.times.size())) {
      c->run(s.board_of, s.times[static_cast<size_t>(s.board_row)].rank);
      s.status = "Fetching the record's run...";
    }
    return;
  }
  const OnlineLevel* l = chosen(s);
  switch (a) {
    case Action::Sort:
      // Goes 0, 1, 2 and back to 0. The page returns to 1 because a page number in one order says
      // nothing about the next.
      s.sort = (s.sort + 1) % 3;
      s.page = 1;
      refresh(w);
      return;
    case Action::Upload: {
      // A slot number outside 1 to 3 falls back to slot 1.
      const int slot = G().LC >= 1 && G().LC <= 3 ? static_cast<int>(G().LC) : 1;
      const SaveArea area = w.save_area();
      // The same path that proof_file in share.cpp builds. A play-test writes it only after its
      // replay reaches the goal, so a slot merely edited has nothing here to upload.
      const std::string rel = std::string(save_files::kEditorProofs) + "/" + save_files::kSlotPrefix +
                              std::to_string(slot) + save_files::kLevelSuffix;
      auto text = area.exists(rel) ? area.read(rel, 4u << 20) : std::nullopt;
      if (!text) {
        s.status = "Slot " + std::to_string(slot) + " has no level won in a play-test to upload";
        return;
      }
      // "Empty" is treated as no name, as export_level does, and goes up as "Untitled".
      const std::string name = slot == 3 ? G().LC3 : slot == 2 ? G().LC2 : G().LC1;
      c->upload(name.empty() || name == "Empty" ? "Untitled" : name, *text);
      s.status = "Uploading: the server checks its proof...";
      return;
    }
    default:
      break;
  }
  if (!l) {
    s.status = "Choose a level first";
    return;
  }
  switch (a) {
    case Action::Play:
      // Set before the request so the answer is known as one to play; a later choice replaces the
      // id. A run left from an earlier race is cleared, or it would be raced in this level.
      s.play_when_fetched = l->id;
      s.race_run.clear();
      c->level(l->id);
      s.status = "Fetching " + l->name + "...";
      break;
    case Action::Like: {
      // A toggle: the first press adds the id and sends true, the second removes it and sends
      // false. The list changes at once, without waiting for the answer.
      const bool on = std::find(s.liked.begin(), s.liked.end(), l->id) == s.liked.end();
      if (on) s.liked.push_back(l->id);
      else std::erase(s.liked, l->id);
      c->like(l->id, on);
      break;
    }
    case Action::Board:
      c->board(l->id);
      s.status = "Asking for the board...";
      break;
    case Action::Submit:
      c->level(l->id);  // its hash names the best run kept of it
      s.status = "Looking for your best run of " + l->name + "...";
      break;
    default:
      break;
  }
}

// Drawing and the pointer use scene coordinates. Adding these to draw, and subtracting them from
// the pointer, keeps the screen fixed to the view.
double view_left(World& w) { return w.view.x; }
double view_top(World& w) { return w.view.y; }

// The bar's buttons, left to right, as view offsets.
double button_x(int i) { return 20 + i * kButtonStep; }

// The address being typed: letters as they come, Backspace takes one back,
// Enter keeps it (an empty one forgets the server), Escape leaves it as it was.
void type_address(World& w) {
  // Runs in place of the menu's keys while typing, since letters such as L or S are commands
  // there.
  OnlineScreen& s = screen(w);
  // Takes printable ASCII without the space, up to 200 characters; anything else typed is dropped.
  for (char c : w.input.typed)
    if (c > ' ' && c < 0x7f && s.typed.size() < 200) s.typed += c;
  if (w.key_pressed(K_BACKSPACE) && !s.typed.empty()) s.typed.pop_back();
  if (w.key_pressed(K_ESCAPE) || w.pad_pressed(kPadB)) {
    s.typing = false;
    s.status = "The level server is as it was";
  } else if (w.key_pressed(K_ENTER) || w.pad_pressed(kPadA)) {
    const std::string url = s.typed == "http://" ? "" : s.typed;
    if (!url.empty() && !online_url_ok(url)) {
      s.status = "Not an address: type http://HOST:PORT";
    } else if (!set_online_server(w.save_dir, url)) {
      s.status = "The address cannot be kept: the save folder cannot be written";
    } else {
      s.typing = false;
      // These rows came from the server set before, and their ids would mean nothing to the new
      // one. refresh then reaches client(), which sees the changed address.
      s.levels.clear();
      s.page = 1;
      refresh(w);
    }
  }
}

// The slot screen beneath takes nothing while this is open: no press, click,
// pad button, stick step or typed letter reaches it.
void swallow_input(World& w) {
  // Clears this frame's presses and steps, so it must run after the screen has read them.
  InputState& in = w.input;
  in.pressed = {};
  in.mb_pressed = {};
  in.pad_pressed = {};
  in.stick_left = in.stick_right = in.stick_up = in.stick_down = false;
  in.typed.clear();
}

void online_input(World& w) {
  OnlineScreen& s = screen(w);
  if (!s.open) {
    // Answers are taken while the screen is closed too, so an upload or a time under way still
    // finishes.
    if (s.client) take_replies(w);
    if (w.scene_name() != kSlotScene) return;
    const double px = w.pointer_x() - view_left(w), py = w.pointer_y() - view_top(w);
    // The same rectangle online_draw fills for the plate; move both together.
    const bool on_plate = px >= 470 && px <= 630 && py >= 440 && py <= 470;
    if (w.key_pressed(K_O) || w.pad_pressed(kPadY) || (w.mouse_pressed() && on_plate)) {
      s.open = true;
      s.board = false;
      s.row = 0;
      refresh(w);
      // Without this the click that opened the screen would also reach the slot screen beneath.
      w.input.mb_pressed = {};
    }
    return;
  }
  if (w.scene_name() != kSlotScene) {
    s.open = false;
    return;
  }
  // Before any key is read, so that rows and page are the newest ones, and a level that starts now
  // ends the screen's part in this frame.
  take_replies(w);
  if (!s.open) return;  // a level started
  if (s.typing) {
    type_address(w);
    swallow_input(w);
    return;
  }
  auto pressed = [&](Key k, int pad) { return w.key_pressed(k) || w.pad_pressed(pad); };
  const int rows = s.board ? static_cast<int>(s.times.size()) : static_cast<int>(s.levels.size());
  // A reference, so the arrows and clicks below move the board's row or the list's with the same
  // code.
  int& row = s.board ? s.board_row : s.row;
  // The arrows, the d-pad or the left stick, as every menu takes them.
  const InputState& in = w.input;
  const bool up = pressed(K_UP, PB_DPAD_UP) || in.stick_up, down = pressed(K_DOWN, PB_DPAD_DOWN) || in.stick_down;
  const bool left = pressed(K_LEFT, PB_DPAD_LEFT) || in.stick_left;
  const bool right = pressed(K_RIGHT, PB_DPAD_RIGHT) || in.stick_right;
  if (up) row = std::max(0, row - 1);
  // Stops at the last row: with 20 rows, 19 stays 19, and with none the row stays 0.
  if (down) row = std::min(std::max(0, rows - 1), row + 1);
  if (!s.board && left && s.page > 1) {
    --s.page;
    refresh(w);
  }
  // A full page of 20 is the only sign that more may follow. If the levels end exactly there, the
  // next page comes back empty and says "No more levels".
  if (!s.board && right && s.levels.size() >= 20) {
    ++s.page;
    refresh(w);
  }
  // One chain, so at most one of these keys acts in a frame, the earliest in the order winning.
  if (pressed(K_ENTER, kPadA) || w.key_pressed(K_SPACE)) act(w, Action::Play);
  else if (pressed(K_L, kPadX)) act(w, Action::Like);
  else if (pressed(K_T, kPadY)) act(w, Action::Board);
  else if (pressed(K_S, kPadRB)) act(w, Action::Sort);
  else if (pressed(K_U, kPadLB)) act(w, Action::Upload);
  else if (pressed(K_P, kPadBack)) act(w, Action::Submit);
  else if (w.key_pressed(K_A)) act(w, Action::Server);
  else if (pressed(K_ESCAPE, kPadB) || w.key_pressed(K_BACKSPACE)) act(w, Action::Back);
  // Mouse and touch: a row is chosen by a press on it, and a press on the
  // chosen row plays it; the bar's buttons do what their keys do.
  if (w.mouse_pressed()) {
    const double px = w.pointer_x() - view_left(w), py = w.pointer_y() - view_top(w);
    // py 120 gives 34 / 15 = 2.27, row 2. The cast cuts toward zero, so py 80 would give row 0 as
    // well; the test against kRowTop keeps a press on the headings from choosing the first row.
    const int hit = static_cast<int>((py - kRowTop) / kRowH);
    if (py >= kRowTop && hit < rows && px >= 16 && px <= 624) {
      if (hit == row) act(w, Action::Play);
      else row = hit;
    } else if (py >= kBarY && py <= kBarY + kBarH) {
      for (int i = 0; i < static_cast<int>(Action::Count); ++i)
        if (px >= button_x(i) && px <= button_x(i) + kButtonW) act(w, static_cast<Action>(i));
    }
  }
  swallow_input(w);
}

void online_draw(World& w) {
  OnlineScreen& s = screen(w);
  if (w.scene_name() != kSlotScene) return;
  // Put back on both ways out below, so the fonts, colours and alpha set here do not leak into
  // what is drawn next.
  const DrawState before = w.draw;
  const double x0 = view_left(w), y0 = view_top(w);
  w.set_font("fnt_panel");
  w.set_valign(VAlign::Top);
  if (!s.open) {
    w.set_colour(0);
    w.set_alpha(0.75);
    w.draw_rect(x0 + 470, y0 + 440, x0 + 630, y0 + 470);
    w.set_alpha(1);
    w.set_colour(65535);
    w.set_halign(HAlign::Centre);
    w.draw_text(x0 + 550, y0 + 448, "ONLINE LEVELS (O, pad Y)");
    w.draw = before;
    return;
  }
  w.set_colour(0);
  w.set_alpha(0.9);
  w.draw_rect(x0 + 8, y0 + 8, x0 + 632, y0 + 472);
  w.set_alpha(1);
  w.set_colour(65535);
  w.set_halign(HAlign::Left);
  w.set_font("fnt_title");
  w.draw_text(x0 + 20, y0 + 16, s.board ? "ONLINE LEVELS: BOARD" : "ONLINE LEVELS");
  w.set_font("fnt_panel");
  if (!s.board)
    w.draw_text(x0 + 20, y0 + 48, std::string("Sort: ") + kSorts[s.sort] + "   Page " + std::to_string(s.page) +
                                      "   (arrows choose and turn pages)");
  const double cols[] = {20, 250, 400, 460, 520};
  auto heading = [&](std::initializer_list<const char*> names) {
    int i = 0;
    for (const char* n : names) w.draw_text(x0 + cols[i++], y0 + 68, n);
  };
  // Called before the row's text; it sets full alpha and the text colour again, or the text would
  // take on the plate's.
  auto row_plate = [&](int i, bool lit) {
    if (!lit) return;
    w.set_colour(12000);
    w.set_alpha(0.6);
    w.draw_rect(x0 + 16, y0 + kRowTop + i * kRowH, x0 + 624, y0 + kRowTop + (i + 1) * kRowH);
    w.set_alpha(1);
    w.set_colour(65535);
  };
  if (!s.board) {
    heading({"NAME", "AUTHOR", "LIKES", "CLEARS", "BEST"});
    for (size_t i = 0; i < s.levels.size() && i < 20; ++i) {
      const OnlineLevel& l = s.levels[i];
      const double y = y0 + kRowTop + static_cast<double>(i) * kRowH;
      row_plate(static_cast<int>(i), static_cast<int>(i) == s.row);
      w.draw_text(x0 + cols[0], y, l.name.substr(0, 32));
      w.draw_text(x0 + cols[1], y, l.author.substr(0, 20));
      w.draw_text(x0 + cols[2], y, std::to_string(l.likes));
      w.draw_text(x0 + cols[3], y, std::to_string(l.clears));
      w.draw_text(x0 + cols[4], y, frames_text(l.best_frames));
    }
  } else {
    heading({"RANK", "PLAYER", "TIME", "DEATHS"});
    for (size_t i = 0; i < s.times.size() && i < 20; ++i) {
      const OnlineTime& t = s.times[i];
      const double y = y0 + kRowTop + static_cast<double>(i) * kRowH;
      row_plate(static_cast<int>(i), static_cast<int>(i) == s.board_row);
      w.draw_text(x0 + cols[0], y, std::to_string(t.rank));
      w.draw_text(x0 + cols[1], y, t.name.substr(0, 24));
      w.draw_text(x0 + cols[2], y, frames_text(t.frames));
      w.draw_text(x0 + cols[3], y, std::to_string(t.deaths));
    }
  }
  // The bar: each button with its key.
  static const char* keys[] = {"Enter", "L", "T", "S", "U", "P", "A", "Esc"};
  w.set_halign(HAlign::Centre);
  for (int i = 0; i < static_cast<int>(Action::Count); ++i) {
    // The board offers only Play, shown as RACE, and Back. The others leave gaps, so these two
    // keep the places the pointer test expects.
    const bool shown = !s.board || i == static_cast<int>(Action::Play) || i == static_cast<int>(Action::Back);
    if (!shown) continue;
    w.set_colour(20000);
    w.set_alpha(0.8);
    w.draw_rect(x0 + button_x(i), y0 + kBarY, x0 + button_x(i) + kButtonW, y0 + kBarY + kBarH);
    w.set_alpha(1);
    w.set_colour(65535);
    const std::string name = s.board && i == 0 ? "RACE" : kActionNames[i];
    w.draw_text(x0 + button_x(i) + kButtonW / 2, y0 + kBarY + 5, name + " (" + keys[i] + ")");
  }
  w.set_halign(HAlign::Left);
  if (s.typing) {
    w.set_colour(0);
    w.set_alpha(0.95);
    w.draw_rect(x0 + 60, y0 + 180, x0 + 580, y0 + 280);
    w.set_alpha(1);
    w.set_colour(65535);
    w.draw_text(x0 + 76, y0 + 192, "The level server's address (Enter keeps it, Escape leaves it):");
    // Shows the last 60 characters, so the end being typed stays in sight: at 75 characters the
    // first 15 are left out.
    w.draw_text(x0 + 76, y0 + 224, s.typed.substr(s.typed.size() > 60 ? s.typed.size() - 60 : 0) + "_");
    w.draw_text(x0 + 76, y0 + 252, "An empty address (http://) forgets the server");
  }
  w.draw_text(x0 + 20, y0 + 444, s.status.substr(0, 100) + (s.client && s.client->busy() ? " ..." : ""));
  w.draw = before;
}

}  // namespace

bool online_screen_open(World& w) { return screen(w).open; }

// Call it once for a world: a second call would add both handlers again.
void install_online_screen(World& w) {
  w.on_input_applied.add(online_input);
  w.on_extra_draw.add([](World& world, int layer) {
    if (layer == 1) online_draw(world);
  });
}

}  // namespace zt
