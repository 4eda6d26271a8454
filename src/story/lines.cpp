// The lines of the four dialogues. A line is "    Speaker##speech", with one
// to three rows of speech separated by '#'; the intro's narration has no
// speaker row. Rows stay short enough to fit the panel at 640 pixels.
#include "runtime/num.h"
#include "state/game_state.h"
#include "story/dialogue.h"

namespace zt {

namespace {

constexpr Colour kKing = c_yellow;
constexpr Colour kLory = c_green;
constexpr Colour kNarrator = c_white;
constexpr Colour kPlayer = c_red;
constexpr Colour kMalrus = 8388608;  // navy

constexpr double kIntroSpeed = 0.3;
constexpr double kTalkSpeed = 0.8;

std::string said(const std::string& speaker, const std::string& speech) {
  return "    " + speaker + "##" + speech;
}

}  // namespace

std::vector<DialogueLine> text_title::script() const {
  return {
      {kNarrator,
       "In the Zantrel galaxy, every star is a spark of code.#"
       "Tonight, far from any star, one tiny byte began to glow.",
       kIntroSpeed},
  };
}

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

std::vector<DialogueLine> story_text_two::script() const {
  return {
      {c_white, said("Help", "Hello there! Press Enter to change texts.#Go on, try it."), kTalkSpeed},
      {c_white, said("Help", "You run all by yourself. Hold the right arrow#"
                             "or D to run faster, the left arrow or A to wait,#"
                             "and jump with the up arrow or W..."), kTalkSpeed},
      {c_white, said("Help", "...or with a click, or a touch anywhere on#"
                             "the screen. Hold it to jump at every landing."), kTalkSpeed},
      {c_white, said("Help", "Playing with a joystick? Its first button#pauses the game."), kTalkSpeed},
      {c_white, said("Help", "Keep away from spikes and other threats:#"
                             "one touch and you are sent back."), kTalkSpeed},
      {c_white, said("Help", "Hold SHIFT to travel back in time,#along the path you just ran."), kTalkSpeed},
      {c_white, said("Help", "Stuck inside a wall? Travel back in time#and you are free again."), kTalkSpeed},
      {c_white, said("Help", "Press ESC to pause. Good luck, little byte!"), kTalkSpeed},
  };
}

std::vector<DialogueLine> text_eight::script() const {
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
