#include "host/core/option_table.h"

#include <algorithm>
#include <limits>

namespace host {

namespace {

using enum OptionValue;
using enum OptionGroup;
using enum GoesWith;
using O = HostOptions;

constexpr OptionRow kRows[] = {
    // Front ends
    {.name = "--window", .group = kFrontEnds, .help = "run in a window",
     .one_of = OneOf::kFrontEnd, .chooses = FrontEndKind::kWindow},
    {.name = "--terminal", .group = kFrontEnds, .help = "run in this terminal",
     .one_of = OneOf::kFrontEnd, .chooses = FrontEndKind::kTerminal},
    {.name = "--headless", .group = kFrontEnds,
     .help = "no window, terminal or audio device; time runs as fast as it can",
     .one_of = OneOf::kFrontEnd, .chooses = FrontEndKind::kHeadless},
    // Headless
    {.name = "--keys", .value = kText, .value_name = "SCRIPT", .group = kHeadlessRuns,
     .help = "key script: Enter Down \"text\" wait:N hold:KEY:N ... (man kovapply)",
     .one_of = OneOf::kKeyScript, .goes_with = kHeadless, .text = &O::key_script},
    {.name = "--keys-file", .value = kFileName, .value_name = "FILE", .group = kHeadlessRuns,
     .help = "the key script, read from a file",
     .one_of = OneOf::kKeyScript, .goes_with = kHeadless, .text = &O::key_script_path},
    {.name = "--wav", .value = kFileName, .value_name = "FILE", .group = kHeadlessRuns,
     .help = "write the whole run's audio", .goes_with = kHeadless, .text = &O::wav_path},
    {.name = "--max-frames", .value = kNumber, .value_name = "N", .needs = "a positive number of frames",
     .least = 1, .most = std::numeric_limits<int64_t>::max(), .group = kHeadlessRuns,
     .help = "end the run after N frames with exit code 124 (default 100000)", .number = &O::max_frames},
    // At the end of any run
    {.name = "--dump-text", .value = kFileName, .value_name = "FILE", .group = kEndOfRun,
     .help = "write the 25 shown rows as text", .text = &O::dump_text_path},
    {.name = "--dump-attrs", .value = kFileName, .value_name = "FILE", .group = kEndOfRun,
     .help = "write their attribute bytes in hexadecimal", .text = &O::dump_attributes_path},
    {.name = "--screenshot", .value = kFileName, .value_name = "FILE", .group = kEndOfRun,
     .help = "write a 720x400 PNG of the display", .text = &O::screenshot_path},
    // Window
    {.name = "--scaling", .value = kLook, .value_name = "NAME", .group = kWindowRuns,
     .help = "the look at the start: sharp (default), smooth, whole (whole\n"
             "multiples) or crt (a VGA monitor, drawn by OpenGL)",
     .goes_with = kWindow, .text = &O::scaling},
    // Sound and terminal
    {.name = "--opl", .value = kEmulator, .value_name = "EMULATOR", .group = kSoundAndTerminal,
     .help = "OPL emulator: nuked (default, accurate), woody, ken (cheapest), satoh", .text = &O::opl_emulator},
    {.name = "--cp437", .group = kSoundAndTerminal, .help = "terminal: send raw code page 437 bytes (BBS clients)",
     .goes_with = kTerminal, .flag = &O::cp437_output},
    {.name = "--no-blink", .group = kSoundAndTerminal, .help = "terminal: show blinking text steady",
     .goes_with = kTerminal, .flag = &O::no_blink},
    {.name = "--colours", .value = kColours, .value_name = "N", .group = kSoundAndTerminal,
     .help = "terminal: draw in N colours, 16, 256 or 24bit, whatever the\n"
             "terminal says (a door's caller: 16 unless given)",
     .goes_with = kTerminal, .number = &O::colours},
    {.name = "--no-sound", .group = kSoundAndTerminal,
     .help = "open no sound device (the level meters move all the same)", .flag = &O::no_sound},
    // Calls
    {.name = "--telnet", .group = kCalls, .help = "speak telnet to the caller on standard input and output",
     .goes_with = kTerminalChosen, .flag = &O::telnet},
    {.name = "--door", .value = kFileName, .value_name = "FILE", .needs = "the dropfile", .group = kCalls,
     .help = "a door: the call as DOOR32.SYS, DOOR.SYS or DORINFOn.DEF says",
     .goes_with = kTerminalChosen, .text = &O::door_path},
    {.name = "--connect", .value = kAddress, .value_name = "HOST:PORT", .group = kCalls,
     .help = "the caller is on a connection to HOST:PORT, a numeric address\n"
             "or localhost (a board's port for its doors)",
     .goes_with = kTerminalChosen, .text = &O::connect_address},
    {.name = "--node", .value = kNumber, .value_name = "N", .needs = "a node number from 1 to 65535", .least = 1,
     .most = 65535, .group = kCalls, .help = "the board's node, for the log and the inbox's names (over the dropfile's)",
     .number = &O::node},
    {.name = "--log", .value = kFileName, .value_name = "FILE", .group = kCalls,
     .help = "append the call's log to FILE, a line an event (a board's door log)", .text = &O::log_path},
    {.name = "--inbox", .value = kFolder, .value_name = "DIR", .group = kCalls,
     .help = "keep every confirmed application in DIR, a file each; the run\n"
             "works in a private directory of its own (default in a call:\n"
             "the directory kovapply starts in)",
     .text = &O::inbox_path},
    {.name = "--time-limit", .value = kDuration, .value_name = "TIME", .group = kCalls,
     .help = "end the run after TIME (minutes, or 90s, 10m, 2h; 0 none)", .number = &O::time_limit_seconds},
    {.name = "--idle-limit", .value = kDuration, .value_name = "TIME", .group = kCalls,
     .help = "end the run after TIME without a key (default 10 in a call; 0 none)",
     .number = &O::idle_limit_seconds},
    {.name = "--baud", .value = kNumber, .value_name = "N", .needs = "bits a second from 50 up",
     .least = 50, .most = 100000000, .group = kCalls,
     .help = "terminal: pace the output to N bits a second, as a modem would",
     .goes_with = kTerminalChosen, .number = &O::baud},
    // Information
    {.name = "--help", .alias = "-h", .group = kInformation, .help = "this text", .flag = &O::show_help},
    {.name = "--version", .group = kInformation, .help = "the version", .flag = &O::show_version},
};

constexpr std::string_view kGroupTitles[] = {
    "Front ends (default: a window where a display is available, else the terminal):",
    "Headless:",
    "At the end of any run:",
    "Window:",
    "Sound and terminal:",
    "Calls (a BBS door, telnet on a socket):",
    "Information:",
};

// A row the parser can act on: one place for what it is given, of its value's kind.
constexpr bool RowIsSound(const OptionRow& row) {
  const bool chooses = row.chooses != FrontEndKind::kAuto;
  const int places = (row.flag != nullptr) + (row.text != nullptr) + (row.number != nullptr) + chooses;
  if (!row.name.starts_with("--") || row.help.empty() || places != 1) return false;
  if (chooses != (row.one_of == OneOf::kFrontEnd)) return false;
  if (!row.alias.empty() && (row.value != kNone || row.alias.size() != 2 || row.alias[0] != '-' || row.alias[1] == '-'))
    return false;
  switch (row.value) {
    case kNone: return row.value_name.empty() && row.text == nullptr && row.number == nullptr;
    case kText:
    case kFileName:
    case kFolder:
    case kEmulator:
    case kLook: return !row.value_name.empty() && row.text != nullptr;
    case kNumber:
      return !row.value_name.empty() && row.number != nullptr && !row.needs.empty() && row.least <= row.most;
    case kDuration:
    case kColours: return !row.value_name.empty() && row.number != nullptr;
    case kAddress: return !row.value_name.empty() && row.text != nullptr;
  }
  return false;
}

constexpr bool NamesAreUnique() {
  for (const OptionRow& row : kRows)
    for (const OptionRow& other : kRows)
      if (&row != &other && (row.name == other.name || (!row.alias.empty() && row.alias == other.alias))) return false;
  return true;
}

static_assert(std::all_of(std::begin(kRows), std::end(kRows), RowIsSound),
              "a row of the option table cannot be parsed");
static_assert(NamesAreUnique(), "two rows of the option table share a name");
static_assert(std::size(kGroupTitles) == static_cast<size_t>(kInformation) + 1, "a group has no title");

}  // namespace

std::span<const OptionRow> OptionTable() { return kRows; }

std::string_view GroupTitle(OptionGroup group) { return kGroupTitles[static_cast<size_t>(group)]; }

std::string_view ValueNeeds(const OptionRow& row) {
  if (!row.needs.empty()) return row.needs;
  switch (row.value) {
    case kFileName: return "a file name, not an empty value";
    case kFolder: return "a folder";
    case kEmulator: return "an emulator's name, not an empty value";
    case kDuration: return "minutes (or 90s, 10m, 2h; 0 for none)";
    case kLook: return "sharp, smooth, whole or crt";
    case kColours: return "16, 256 or 24bit";
    case kAddress: return "HOST:PORT with a numeric address or localhost (127.0.0.1:2323, [::1]:2323)";
    case kNone:
    case kText:
    case kNumber: break;
  }
  return "a value";
}

}  // namespace host
