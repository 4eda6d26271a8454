// The lines of the four dialogues. A line is "    Speaker##speech", with one
// to three rows of speech separated by '#'; the intro's narration has no
// speaker row. Rows stay short enough to fit the panel at 640 pixels.
#include "runtime/num.h"
#include "state/controls.h"
#include "state/game_state.h"
#include "story/dialogue.h"

namespace zt {

namespace {

// The colour travels apart from the speaker's name: on_create and on_input copy it into the
// controller's color field, while say passes on just the text, speed and position. Nothing ties
// the two together, so a new line needs both chosen to match.
constexpr Colour kKing = c_yellow;
constexpr Colour kLory = c_green;
constexpr Colour kNarrator = c_white;
constexpr Colour kPlayer = c_red;
// 128 × 65536, so blue sits in the third byte; red is the lowest byte, as in malrus's maroon of
// 128.
constexpr Colour kMalrus = 8388608;  // navy

constexpr double kIntroSpeed = 0.3;
constexpr double kTalkSpeed = 0.8;

// The doubled '#' leaves an empty row between name and speech: "Lory" and "Now go!" give "
// Lory##Now go!". An empty speaker still yields its row, just four spaces, so the speech keeps its
// place.
std::string said(const std::string& speaker, const std::string& speech) {
  return "    " + speaker + "##" + speech;
}

}  // namespace

// With a single entry, paper_live is already at the last line, so the first Enter that finds
// can_next_text at 1 goes to finish, and destroying the controller moves to the next scene. A
// second entry would be shown before that.
std::vector<DialogueLine> text_title::script() const {
  return {
      {kNarrator,
       "In the Zantrel galaxy, every star is a spark of code.#"
       "Tonight, far from any star, one tiny byte began to glow.",
       kIntroSpeed},
  };
}

// Entries play in order, one per Enter. The Enter after the seventh finds paper_live at 7, not
// below the size, and runs the ending, which sends lory left without destroying the controller, so
// talking stays 1 until the scene ends.
std::vector<DialogueLine> story_text_one::script() const {
  return {
      {kKing, said("King", "Lory! Come closer, and listen well."), kTalkSpeed},
      {kLory, said("Lory", "Here I am, my king. What troubles you?"), kTalkSpeed},
      {kKing, said("King", "A neutral byte has appeared in our galaxy.#"
                           "It belongs to no one. It obeys no one."), kTalkSpeed},
      {kLory, said("Lory", "A byte that obeys no one? Is that... bad?"), kTalkSpeed},
      {kKing, said("King", "Very bad. Left alone, it could rewrite#"
                           "every law of the galaxy, one bit at a time."), kTalkSpeed},
      {kLory, said("Lory", "Then tell me what I must do."), kTalkSpeed},
      {kNarrator, said("King", "Find that byte, Lory, and destroy it.#Now go!"), kTalkSpeed},
  };
}

// The help names the controls as they are bound: each line that names one
// keeps its own words while the controls it names have their defaults, and
// names the bound key and pad button once one of them is rebound.
std::vector<DialogueLine> story_text_two::script() const {
  // Bindings are read each time script runs, so a control rebound during the dialogue shows in the
  // lines still to come.
  auto key = [](Action a) { return key_in_words(C()[a].key); };
  auto pad = [](Action a) { return pad_label(C()[a].pad); };
  // True as soon as one named action is off its default. Rebinding Jump alone therefore switches
  // the whole running line, with all three controls, to the looked-up names.
  auto as_bound = [](std::initializer_list<Action> named) {
    for (Action a : named)
      if (!is_default_binding(a)) return true;
    return false;
  };
  using A = Action;
  const std::string run =
      !as_bound({A::RunRight, A::RunLeft, A::Jump})
          ? "You run all by yourself. Hold the right arrow#"
            "or D to run faster, the left arrow or A to wait,#"
            "and jump with the up arrow or W..."
          : "You run all by yourself. Hold " + key(A::RunRight) + " or D (" + pad(A::RunRight) + ")#"
            "to run faster, " + key(A::RunLeft) + " or A (" + pad(A::RunLeft) + ") to wait,#"
            "and jump with " + key(A::Jump) + " or W (" + pad(A::Jump) + ")...";
  // Tests the same action as the closing pause line, so both change wording together; this one
  // names the pad button, that one the key.
  const std::string pad_pause = !as_bound({A::Pause}) ? "Playing with a joystick? Its first button#pauses the game."
                                                      : "Playing with a joystick? Its " + pad(A::Pause) + "#pauses the game.";
  const std::string rewind = !as_bound({A::Rewind}) ? "Hold SHIFT to travel back in time,#along the path you just ran."
                                                    : "Hold " + key(A::Rewind) + " (" + pad(A::Rewind) +
                                                          ") to travel back in time,#along the path you just ran.";
  const std::string pause = !as_bound({A::Pause}) ? "Press ESC to pause. Good luck, little byte!"
                                                  : "Press " + key(A::Pause) + " to pause. Good luck, little byte!";
  // Eight entries whatever the bindings: on_input rebuilds the list on each advance and indexes it
  // with paper_live, so a count or order that varied between calls would skip or repeat lines.
  return {
      {c_white, said("Help", "Hello there! Press Enter to change texts.#Go on, try it."), kTalkSpeed},
      {c_white, said("Help", run), kTalkSpeed},
      {c_white, said("Help", "...or with a click, or a touch anywhere on#"
                             "the screen. Hold it to jump at every landing."), kTalkSpeed},
      {c_white, said("Help", pad_pause), kTalkSpeed},
      {c_white, said("Help", "Keep away from spikes and other threats:#"
                             "one touch and you are sent back."), kTalkSpeed},
      {c_white, said("Help", rewind), kTalkSpeed},
      {c_white, said("Help", "Stuck inside a wall? Travel back in time#and you are free again."), kTalkSpeed},
      {c_white, said("Help", pause), kTalkSpeed},
  };
}

std::vector<DialogueLine> text_eight::script() const {
  // An empty player name leaves a blank speaker row and the talk still runs.
  const std::string me = G().player_name;
  return {
      {kPlayer, said(me, "Hey! Who are you?"), kTalkSpeed},
      {kMalrus, said("Malrus", "Name's Malrus. I've been watching you run."), kTalkSpeed},
      {kPlayer, said(me, "The king sent his subject to hunt me.#Are you one of them?"), kTalkSpeed},
      {kMalrus, said("Malrus", "Me? I serve no king. Neutral bytes like us#keep the galaxy honest."), kTalkSpeed},
      {kPlayer, said(me, "Like us? So there are others?"), kTalkSpeed},
      {kMalrus, said("Malrus", "A few. Keep running and you may meet them."), kTalkSpeed},
      {kPlayer, said(me, "Wait! Come with me!"), kTalkSpeed},
      {kMalrus, said("Malrus", "Not today, friend. Mind the spikes. Bye!"), kTalkSpeed},
  };
}

}  // namespace zt
