/*
 * Maps the player's actions to keys and pad buttons through one table of bindings, C(), which
 * loading, saving, the clash checks and the input queries share. load_controls fills the table
 * from the stored file and accepts it only if each binding passes key_conflict and pad_conflict;
 * save_controls writes the table back. action_held and action_pressed look in the table at each
 * call, so a changed binding counts from the next query. The label functions also supply the
 * wording of the clash messages.
 */
#include "state/controls.h"
#include <cctype>
#include "runtime/files.h"
#include "runtime/ini.h"
#include "runtime/world.h"

namespace zt {

namespace {

struct ActionInfo {
  const char* label;
  const char* ini_key;
};
// Indexed by the value of Action, so the rows must keep the enum's order. The second text is the
// key in the stored file: after renaming one, bindings saved under the old name are no longer
// found and fall back to the default.
constexpr ActionInfo kInfo[kActions] = {
    {"Run right", "run_right"}, {"Run left", "run_left"}, {"Jump", "jump"},
    {"Rewind", "rewind"},       {"Pause", "pause"},       {"Restart", "restart"},
};

// Keys a level already gives a meaning of its own: the second run and jump
// keys, the next-scene, rating and dialogue keys, and full screen.
const char* kept_for(Key k) {
  switch (k) {
    case K_D: return "Run right";
    case K_A: return "Run left";
    case K_W: return "Jump";
    case K_N: return "the next scene";
    case K_V: return "rating";
    case K_ENTER: return "dialogues";
    case K_F11: return "full screen";
    default: return nullptr;
  }
}

Action action_at(int i) { return static_cast<Action>(i); }

}  // namespace

// Also in the order of Action, since operator[] indexes by its value.
std::array<Binding, kActions> Controls::defaults() {
  return {{{K_RIGHT, PB_DPAD_RIGHT},
           {K_LEFT, PB_DPAD_LEFT},
           {K_UP, PB_SOUTH},
           {K_SHIFT, PB_RB},
           {K_ESCAPE, PB_START},
           {K_R, PB_BACK}}};
}

// One a thread, as GameState.
Controls& C() {
  // A thread's first call builds its table from defaults(); load_controls changes only the copy of
  // the thread it runs on.
  thread_local Controls c;
  return c;
}

const char* action_label(Action a) { return kInfo[static_cast<int>(a)].label; }

std::string key_label(Key k) {
  switch (k) {
    case K_LEFT: return "Left arrow";
    case K_RIGHT: return "Right arrow";
    case K_UP: return "Up arrow";
    case K_DOWN: return "Down arrow";
    case K_ENTER: return "Enter";
    case K_ESCAPE: return "Escape";
    case K_SPACE: return "Space";
    case K_SHIFT: return "Shift";
    case K_BACKSPACE: return "Backspace";
    case K_NONE: return "-";
    default: break;
  }
  std::string n = key_name(k);
  if (n == "?") return "-";
  // The cast to unsigned char matters: toupper is undefined for negative char values.
  for (char& c : n) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return n;
}

// The "-" for a button without a label is also a signal: pad_conflict refuses such a button.
std::string pad_label(int b) {
  switch (b) {
    case PB_START: return "Start";
    case PB_EAST: return "B button";
    case PB_SOUTH: return "A button";
    case PB_NORTH: return "Y button";
    case PB_WEST: return "X button";
    case PB_LB: return "Left shoulder";
    case PB_RB: return "Right shoulder";
    case PB_LT: return "Left trigger";
    case PB_RT: return "Right trigger";
    case PB_BACK: return "Back";
    case PB_L3: return "Left stick press";
    case PB_R3: return "Right stick press";
    case PB_DPAD_UP: return "D-pad up";
    case PB_DPAD_DOWN: return "D-pad down";
    case PB_DPAD_LEFT: return "D-pad left";
    case PB_DPAD_RIGHT: return "D-pad right";
    default: return "-";
  }
}

bool is_default_binding(Action a) {
  const Binding& now = C()[a];
  const Binding def = Controls::defaults()[static_cast<size_t>(a)];
  return now.key == def.key && now.pad == def.pad;
}

// Only the arrows get an article and a small first letter: K_UP goes from "Up arrow" to "the up
// arrow".
std::string key_in_words(Key k) {
  std::string label = key_label(k);
  if (k != K_LEFT && k != K_RIGHT && k != K_UP && k != K_DOWN) return label;
  label[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(label[0])));
  return "the " + label;
}

// Compares with the live table and skips the action's own row, so binding an action to the key it
// already has is no clash.
std::string key_conflict(Action a, Key k) {
  if (k <= K_NONE || k >= K_COUNT || key_name(k) == "?") return "that key cannot be bound";
  // Comes before the table search and ignores the action: D is refused even for Run right.
  if (const char* kept = kept_for(k)) return key_label(k) + " is kept for " + kept;
  for (int i = 0; i < kActions; ++i)
    if (action_at(i) != a && C()[action_at(i)].key == k) return key_label(k) + " already does " + kInfo[i].label;
  return "";
}

std::string pad_conflict(Action a, int b) {
  if (b <= PB_NONE || b >= kPadButtons || b == PB_GUIDE || pad_label(b) == "-") return "that button cannot be bound";
  for (int i = 0; i < kActions; ++i)
    if (action_at(i) != a && C()[action_at(i)].pad == b) return pad_label(b) + " already does " + kInfo[i].label;
  return "";
}

void load_controls(World& w) {
  Controls& c = C();
  // Set first, so that each early return below leaves the defaults in force.
  c.bind = Controls::defaults();
  const SaveArea area = w.save_area();
  if (!area.exists(kControlsFile)) return;
  auto text = area.read(kControlsFile, 64u << 10);
  if (!text) return;  // unreadable: defaults, and the file is left as it is
  IniFile ini = IniFile::parse(*text);
  bool damaged = ini.skipped_lines > 0;
  // Starts from the defaults, so an entry the file lacks keeps its default. That default can still
  // clash: a file holding only Jump on R meets Restart's default R, and the whole set is rejected.
  Controls read;
  for (int i = 0; i < kActions && !damaged; ++i) {
    Binding& b = read.bind[static_cast<size_t>(i)];
    if (ini.key_exists("keys", kInfo[i].ini_key)) {
      b.key = key_from_name(ini.read_text("keys", kInfo[i].ini_key, ""));
      if (b.key == K_NONE) damaged = true;
    }
    if (ini.key_exists("pad", kInfo[i].ini_key)) {
      b.pad = pad_button_from_name(ini.read_text("pad", kInfo[i].ini_key, ""));
      if (b.pad == PB_NONE) damaged = true;
    }
  }
  if (!damaged) {
    // Every binding must pass the same checks as a rebind on the screen.
    Controls saved = c;
    // The conflict checks look in C(), which c refers to, so the new set must be in place before
    // they run. With Jump on R and Restart on the up arrow, a check against the old defaults would
    // refuse a valid swap.
    c = read;
    for (int i = 0; i < kActions && !damaged; ++i)
      damaged = !key_conflict(action_at(i), c.bind[static_cast<size_t>(i)].key).empty() ||
                !pad_conflict(action_at(i), c.bind[static_cast<size_t>(i)].pad).empty();
    if (damaged) c = saved;
  }
  if (damaged) {
    // Defaults, and the file as it was kept beside it (once for each content).
    area.keep_damaged_copy(kControlsFile, *text);
  }
}

bool save_controls(World& w) {
  IniHandle ini(w, kControlsFile);
  for (int i = 0; i < kActions; ++i) {
    ini.write_text("keys", kInfo[i].ini_key, key_name(C().bind[static_cast<size_t>(i)].key));
    ini.write_text("pad", kInfo[i].ini_key, pad_button_name(C().bind[static_cast<size_t>(i)].pad));
  }
  return ini.close();
}

namespace {
// The fixed extras beside the bound key and button.
bool extra_held(const World& w, Action a) {
  switch (a) {
    case Action::RunRight: return w.key_held(K_D) || w.stick_held(STICK_RIGHT);
    case Action::RunLeft: return w.key_held(K_A) || w.stick_held(STICK_LEFT);
    default: return false;
  }
}
bool extra_pressed(const World& w, Action a) {
  switch (a) {
    case Action::RunRight: return w.key_pressed(K_D) || w.stick_right();
    case Action::RunLeft: return w.key_pressed(K_A) || w.stick_left();
    default: return false;
  }
}
}  // namespace

bool action_held(const World& w, Action a) {
  const Binding& b = C()[a];
  return (b.key != K_NONE && w.key_held(b.key)) || w.pad_held(b.pad) || extra_held(w, a);
}

bool action_pressed(const World& w, Action a) {
  const Binding& b = C()[a];
  return (b.key != K_NONE && w.key_pressed(b.key)) || w.pad_pressed(b.pad) || extra_pressed(w, a);
}

}  // namespace zt
