#include "host/core/options.h"

#include <algorithm>
#include <charconv>
#include <span>
#include <string_view>

#include "host/core/message.h"
#include "host/core/option_table.h"
#include "host/pixels/window_scaler.h"

namespace host {

namespace {

// The whole of text is a number (a sign allowed, so that the bounds refuse it).
bool ParseNumber(const std::string& text, int64_t& value) {
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

// A time: minutes, or with a unit: 90s, 10m, 2h. 0 is none.
bool ParseDuration(const std::string& text, int64_t& seconds) {
  constexpr int64_t kLongest = 100000 * 60;  // more than two months
  if (text.empty()) return false;
  int64_t unit = 60;
  std::string number = text;
  switch (text.back()) {
    case 's': unit = 1; number.pop_back(); break;
    case 'm': unit = 60; number.pop_back(); break;
    case 'h': unit = 3600; number.pop_back(); break;
    default: break;
  }
  int64_t value = 0;
  if (!ParseNumber(number, value) || value < 0 || value > kLongest / unit) return false;
  seconds = value * unit;
  return true;
}

// 16, 256 or 24bit, as a number of colours.
bool ParseColours(const std::string& text, int64_t& colours) {
  if (text == "16" || text == "256") colours = text == "16" ? 16 : 256;
  else if (text == "24bit") colours = kTrueColours;
  else return false;
  return true;
}

bool IsIpv4(std::string_view text) {
  int parts = 0;
  while (!text.empty()) {
    const size_t dot = text.find('.');
    const std::string_view part = text.substr(0, dot);
    int value = -1;
    const auto result = std::from_chars(part.data(), part.data() + part.size(), value);
    if (part.empty() || part.size() > 3 || result.ptr != part.data() + part.size() || value < 0 || value > 255)
      return false;
    ++parts;
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
    if (text.empty()) return false;
  }
  return parts == 4;
}

bool IsIpv6(std::string_view text) {
  if (text.size() < 2 || text.find(':') == std::string_view::npos) return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.';
  });
}

const OptionRow* FindOption(std::string_view name) {
  for (const OptionRow& row : OptionTable())
    if (row.name == name) return &row;
  return nullptr;
}

const OptionRow* FindAlias(std::string_view argument) {
  for (const OptionRow& row : OptionTable())
    if (!row.alias.empty() && row.alias == argument) return &row;
  return nullptr;
}

// The option that chooses a front end.
std::string_view NameChoosing(FrontEndKind kind) {
  for (const OptionRow& row : OptionTable())
    if (row.chooses == kind) return row.name;
  return {};
}

// Puts a value given to row where the row says, if it is one the row takes.
bool TakeValue(const OptionRow& row, const std::string& text, HostOptions& options, std::string& error) {
  const std::string refusal = "option " + std::string(row.name) + " needs " + std::string(ValueNeeds(row));
  switch (row.value) {
    case OptionValue::kNone: return true;
    case OptionValue::kText: options.*row.text = text; return true;
    case OptionValue::kLook: {
      Scaling scaling;
      if (!ScalingFromName(text, scaling)) {
        error = refusal + ", not '" + Printable(text) + "'";
        return false;
      }
      options.*row.text = text;
      return true;
    }
    case OptionValue::kFileName:
    case OptionValue::kFolder:
    case OptionValue::kEmulator:
      if (text.empty()) {
        error = refusal;
        return false;
      }
      options.*row.text = text;
      return true;
    case OptionValue::kAddress: {
      std::string host;
      int port = 0;
      if (!ParseAddress(text, host, port)) {
        error = refusal + ", not '" + Printable(text) + "'";
        return false;
      }
      options.*row.text = text;
      return true;
    }
    case OptionValue::kNumber:
    case OptionValue::kDuration:
    case OptionValue::kColours: {
      int64_t value = 0;
      const bool good = row.value == OptionValue::kNumber
                            ? ParseNumber(text, value) && value >= row.least && value <= row.most
                        : row.value == OptionValue::kColours ? ParseColours(text, value)
                                                             : ParseDuration(text, value);
      if (!good) {
        error = refusal + ", not '" + Printable(text) + "'";
        return false;
      }
      options.*row.number = value;
      return true;
    }
  }
  return false;
}

// Whether a row given goes with the front end chosen (the option that chose it, if any).
bool GoesWithFrontEnd(const OptionRow& row, FrontEndKind front_end, const std::string& chosen_by, std::string& error) {
  const std::string name(row.name);
  const bool window_or_headless = front_end == FrontEndKind::kHeadless || front_end == FrontEndKind::kWindow;
  switch (row.goes_with) {
    case GoesWith::kAnyFrontEnd: return true;
    case GoesWith::kHeadless: {
      if (front_end == FrontEndKind::kHeadless) return true;
      const std::string headless(NameChoosing(FrontEndKind::kHeadless));
      error = name + (chosen_by.empty() ? " needs " + headless
                                        : " cannot go with " + chosen_by + ": it needs " + headless);
      return false;
    }
    case GoesWith::kTerminal:
      if (!window_or_headless) return true;
      error = name + " is for the terminal; it cannot go with " + chosen_by;
      return false;
    case GoesWith::kTerminalChosen:
      if (!window_or_headless) return true;
      error = name + " runs in the terminal front end, not with " + chosen_by;
      return false;
    case GoesWith::kWindow:
      if (front_end != FrontEndKind::kHeadless && front_end != FrontEndKind::kTerminal) return true;
      error = name + " is for the window; it cannot go with " + chosen_by;
      return false;
  }
  return true;
}

// Each set of OneOf, as the refusal of a second option of it says.
constexpr std::string_view kOneAtATime[] = {"", "one front end at a time", "one key script at a time"};
static_assert(std::size(kOneAtATime) == static_cast<size_t>(OneOf::kKeyScript) + 1);

}  // namespace

bool ParseAddress(std::string_view text, std::string& host, int& port) {
  const size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) return false;
  std::string_view name = text.substr(0, colon);
  const std::string_view digits = text.substr(colon + 1);
  const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), port);
  if (digits.empty() || result.ptr != digits.data() + digits.size() || port < 1 || port > 65535) return false;
  if (name == "localhost") {
    host = "127.0.0.1";
    return true;
  }
  const bool bracketed = name.size() >= 2 && name.front() == '[' && name.back() == ']';
  if (bracketed) name = name.substr(1, name.size() - 2);
  if (bracketed ? !IsIpv6(name) : !IsIpv4(name)) return false;
  host = std::string(name);
  return true;
}

int64_t IdleLimitSeconds(const HostOptions& options) {
  if (options.idle_limit_seconds >= 0) return options.idle_limit_seconds;
  return IsCall(options) ? kDefaultIdleLimitSeconds : 0;
}

bool ParseCommandLine(int argc, const char* const* argv, HostOptions& options, std::string& error) {
  options = HostOptions{};
  const std::span<const OptionRow> table = OptionTable();
  std::vector<bool> given(table.size());
  std::string taken_by[std::size(kOneAtATime)];  // the option given of each set, if any
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const OptionRow* row = FindAlias(arg);
    if (!row && !arg.starts_with("--")) {
      options.program_arguments.push_back(arg);
      continue;
    }
    // "--name value" and "--name=value" alike.
    const size_t eq = arg.find('=');
    const bool has_value = eq != std::string::npos && !row;
    if (!row) row = FindOption(std::string_view(arg).substr(0, eq));
    if (!row) {
      error = "unknown option " + Printable(arg) + " (kovapply --help lists the options)";
      return false;
    }
    if (row->one_of != OneOf::kNoSet) {
      std::string& first = taken_by[static_cast<size_t>(row->one_of)];
      if (!first.empty() && first != row->name) {
        error = first + " and " + std::string(row->name) + " cannot both be given: " +
                std::string(kOneAtATime[static_cast<size_t>(row->one_of)]);
        return false;
      }
      first = row->name;
    }
    given[row - table.data()] = true;
    if (row->value == OptionValue::kNone) {
      if (row->flag) options.*row->flag = true;
      else options.front_end = row->chooses;
      continue;
    }
    if (!has_value && i + 1 >= argc) {
      error = "option " + std::string(row->name) + " needs a value";
      return false;
    }
    if (!TakeValue(*row, has_value ? arg.substr(eq + 1) : argv[++i], options, error)) return false;
  }
  options.has_key_script = !taken_by[static_cast<size_t>(OneOf::kKeyScript)].empty();
  // Options of one front end with another; a call's options choose the terminal.
  const std::string& front_end_option = taken_by[static_cast<size_t>(OneOf::kFrontEnd)];
  const OptionRow* terminal_chosen = nullptr;  // by a call's option
  for (size_t i = 0; i < table.size(); ++i) {
    if (!given[i]) continue;
    if (!GoesWithFrontEnd(table[i], options.front_end, front_end_option, error)) return false;
    if (table[i].goes_with == GoesWith::kTerminalChosen) terminal_chosen = &table[i];
  }
  if (!terminal_chosen) return true;
  // A call runs in the terminal, which the window's options do not go with.
  options.front_end = FrontEndKind::kTerminal;
  for (size_t i = 0; i < table.size(); ++i)
    if (given[i] && !GoesWithFrontEnd(table[i], options.front_end, std::string(terminal_chosen->name), error))
      return false;
  return true;
}

namespace {

// "a", "a and b", "a, b and c".
std::string JoinedWithAnd(const std::vector<std::string_view>& names) {
  std::string text;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
    text += names[i];
  }
  return text;
}

// A row of --help: the option and its value, then its text from the 25th column.
void AppendHelpRow(const OptionRow& row, std::string& text) {
  constexpr size_t kTextColumn = 24;
  std::string line = "  ";
  if (!row.alias.empty()) line.append(row.alias).append(", ");
  line.append(row.name);
  if (!row.value_name.empty()) line.append(" ").append(row.value_name);
  line.resize(std::max(kTextColumn, line.size() + 1), ' ');
  for (const char c : row.help) {
    line += c;
    if (c == '\n') line.append(kTextColumn, ' ');
  }
  text += line + "\n";
}

}  // namespace

std::string HelpText() {
  std::string text =
      "Usage: kovapply [HOST OPTIONS] [PROGRAM ARGUMENTS]\n"
      "The KOV membership application, on an emulated VGA PC with an AdLib.\n"
      "\n";
  std::vector<std::string_view> terminal_only;
  for (const OptionRow& row : OptionTable())
    if (row.goes_with == GoesWith::kTerminal) terminal_only.push_back(row.name);
  for (int group = 0; group <= static_cast<int>(OptionGroup::kInformation); ++group) {
    text += std::string(GroupTitle(static_cast<OptionGroup>(group))) + "\n";
    for (const OptionRow& row : OptionTable())
      if (row.group == static_cast<OptionGroup>(group)) AppendHelpRow(row, text);
    if (static_cast<OptionGroup>(group) == OptionGroup::kFrontEnds)
      text += "  (one at a time; the headless options need " + std::string(NameChoosing(FrontEndKind::kHeadless)) +
              ", " + JoinedWithAnd(terminal_only) + " the terminal)\n";
  }
  return text +
         "\n"
         "Window keys: F11 or Alt+Enter full screen; F10 scaling (sharp, smooth, whole multiples,\n"
         "  CRT); F12 screenshot as shown (at 960x720; the CRT look at the window's size),\n"
         "  Shift+F12 the exact 720x400 frame.\n"
         "The program's own switch: /# as the last argument shows the music player's version.\n"
         "Exit codes: 0 normal end; 255 Ctrl-Break (also an end signal, a hang-up or a call's\n"
         "limit); 2 bad host option, key script, dropfile, output file, inbox or log, a\n"
         "board's port that does not answer, or a call refused (before the run); 124\n"
         "--max-frames reached; 74 an output file could not be written during the run;\n"
         "128+N fault signal N; and the run-time I/O errors after \"Runtime error NNN\": 2-6,\n"
         "8, 29, 30, 80, 100, 101, 103, 150, 152.\n"
         "Every option, key script token and exit code in full: man kovapply.\n";
}

// KOV_VERSION comes from the build (the project version in CMakeLists.txt).
std::string VersionText() { return "kovapply " KOV_VERSION "\n"; }

}  // namespace host
