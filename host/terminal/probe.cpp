#include "host/terminal/probe.h"

#include <cstdlib>

namespace host {

namespace {

// XTGETTCAP names, hex-coded as the query wants them.
constexpr std::string_view kRgbHex = "524742";             // RGB: direct colour
constexpr std::string_view kColoursHex = "636F6C6F7273";   // colors: the number of colours

// A reply "CSI ? digits;... final".
bool HasCsiReply(std::string_view bytes, char final) {
  for (size_t at = bytes.find("\x1b[?"); at != std::string_view::npos; at = bytes.find("\x1b[?", at + 1)) {
    const size_t end = bytes.find_first_not_of("0123456789;", at + 3);
    if (end != std::string_view::npos && bytes[end] == final) return true;
  }
  return false;
}

// Whether the terminal has a capability, "DCS 1 + r name [= value] ST", and its value
// hex-decoded (empty for a flag).
bool CapabilityReply(std::string_view bytes, std::string_view name_hex, std::string& value) {
  const std::string head = "\x1bP1+r" + std::string(name_hex);
  for (size_t at = bytes.find(head); at != std::string_view::npos; at = bytes.find(head, at + 1)) {
    const size_t after = at + head.size();
    const size_t end = bytes.find("\x1b\\", after);
    if (end == std::string_view::npos) return false;
    value.clear();
    if (after < end && bytes[after] == '=') {
      for (size_t i = after + 1; i + 1 < end; i += 2) {
        const std::string pair(bytes.substr(i, 2));
        value += static_cast<char>(std::strtol(pair.c_str(), nullptr, 16));
      }
    } else if (after != end && bytes[after] != ';') {
      continue;  // a longer name that begins the same
    }
    return true;
  }
  return false;
}

}  // namespace

std::string ProbeQueries(bool ask_colours) {
  std::string out = "\x1b[?u";
  if (ask_colours) {
    out += "\x1bP+q" + std::string(kRgbHex) + "\x1b\\";
    out += "\x1bP+q" + std::string(kColoursHex) + "\x1b\\";
    out += "\x1b]4;255;?\x1b\\";
  }
  return out + "\x1b[c";
}

ProbeAnswers ReadProbeAnswers(std::string_view replies) {
  ProbeAnswers answers;
  answers.complete = HasCsiReply(replies, 'c');
  answers.keyboard_protocol = HasCsiReply(replies, 'u');
  std::string value;
  if (CapabilityReply(replies, kRgbHex, value)) answers.direct_colour = true;
  if (CapabilityReply(replies, kColoursHex, value)) {
    const long colours = std::strtol(value.c_str(), nullptr, 10);
    answers.colours_256 = colours >= 256;
    answers.direct_colour = answers.direct_colour || colours >= (1L << 24);
  }
  if (replies.find("\x1b]4;255;rgb:") != std::string_view::npos) answers.colours_256 = true;
  return answers;
}

ColourDepth DepthWithAnswers(ColourDepth claimed, const ProbeAnswers& answers) {
  if (claimed == ColourDepth::kTrueColour || answers.direct_colour) return ColourDepth::kTrueColour;
  if (claimed == ColourDepth::k256 || answers.colours_256) return ColourDepth::k256;
  return claimed;
}

}  // namespace host
