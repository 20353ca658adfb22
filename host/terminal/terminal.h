// The terminal front end: the display as text on the alternate screen, redrawn by
// difference, keys decoded from the terminal's bytes, paced by the emulated clock; on
// a line the executable chooses (host/core/terminal_line.h).
#pragma once
#include <memory>
#include <string>

#include "host/core/front_end.h"
#include "host/core/sound_output.h"
#include "host/core/terminal_line.h"

namespace host {

// sound: where the music goes (none: silent).
std::unique_ptr<FrontEnd> MakeTerminal(const HostOptions& options, std::unique_ptr<TerminalLine> line,
                                       std::unique_ptr<SoundOutput> sound);

}  // namespace host
