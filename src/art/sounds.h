// The sound side of the art catalogue.
#pragma once

namespace zt::art {

// Declares every sound effect and music track with its number and length.
void declare_sounds();

}  // namespace zt::art
