// What a terminal is asked at the start (UTF-8 mode only: a BBS client may take any query
// for a command), and what its answers say. Every query comes before the device
// attributes request, which every terminal answers last, so its answer ends the wait.
#pragma once
#include <string>
#include <string_view>

#include "host/terminal/painter.h"

namespace host {

struct ProbeAnswers {
  bool complete = false;         // the device attributes came: nothing more will
  bool keyboard_protocol = false;  // the kitty keyboard protocol's flags came back
  bool direct_colour = false;      // XTGETTCAP RGB, or colors of 2^24
  bool colours_256 = false;        // XTGETTCAP colors of 256 or more, or palette entry 255
};

// The queries: the keyboard protocol's flags; with ask_colours, XTGETTCAP RGB and colors
// and palette entry 255; then the device attributes.
std::string ProbeQueries(bool ask_colours);

ProbeAnswers ReadProbeAnswers(std::string_view replies);

// The colour depth to draw with: what the environment says, raised to what the terminal
// answered it has.
ColourDepth DepthWithAnswers(ColourDepth claimed, const ProbeAnswers& answers);

}  // namespace host
