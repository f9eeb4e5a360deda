// The main desktop's two decoration chains: the bar chain (top bar, button
// bar, help and song-line boxes, status picture, mixer frame, separator,
// logo, slider frames and labels) and the mixer chain (channel numbers and
// the frames of the instrument names).
#pragma once

#include "drivers/abi/qtdr_gui.h"

namespace app {

GFXLayerType* DT_ButBar();
GFXLayerType* Mixer1_();

}  // namespace app
