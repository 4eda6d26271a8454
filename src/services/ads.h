// The advertising service as the game calls it. On desktop the calls show
// nothing to the player and are recorded in the trace.
#pragma once

namespace zt::ads {

void show_rewarded();      // a rewarded video advert
void show_interstitial();  // an interstitial advert

}  // namespace zt::ads
