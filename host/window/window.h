// The window front end (SDL): the display scaled into a window, keys from the keyboard,
// the sound to the default audio device.
#pragma once
#include <memory>
#include <string>

#include "host/core/front_end.h"
#include "host/core/sound_output.h"

namespace host {

// Null when no window can be opened here (error says why).
std::unique_ptr<FrontEnd> MakeWindow(const HostOptions& options, std::string& error);
// The default audio device, for a front end of another kind (the terminal).
std::unique_ptr<SoundOutput> MakeAudioOutput();

}  // namespace host
