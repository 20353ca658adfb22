#include "host/core/options.h"

#include <charconv>
#include <cstring>

#include "host/core/key_script.h"

namespace host {

namespace {

// The whole of text is a number (a sign allowed, so that the bounds refuse it).
bool ParseNumber(const std::string& text, int64_t& value) {
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

bool ParseFrames(const std::string& text, int64_t& value) { return ParseNumber(text, value) && value > 0; }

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

}  // namespace

int64_t IdleLimitSeconds(const HostOptions& options) {
  if (options.idle_limit_seconds >= 0) return options.idle_limit_seconds;
  return IsCall(options) ? kDefaultIdleLimitSeconds : 0;
}

bool ParseCommandLine(int argc, const char* const* argv, HostOptions& options, std::string& error) {
  options = HostOptions{};
  std::string front_end_option;  // the option that chose the front end
  std::string script_option;     // --keys or --keys-file
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-h") {
      options.show_help = true;
      continue;
    }
    if (arg.rfind("--", 0) != 0) {
      options.program_arguments.push_back(arg);
      continue;
    }
    std::string name = arg, value;
    bool has_value = false;
    if (const size_t eq = arg.find('='); eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      has_value = true;
    }
    // Options that take a value accept "--name value" and "--name=value".
    const auto take_value = [&](std::string& out) {
      if (has_value) {
        out = value;
        return true;
      }
      if (i + 1 >= argc) {
        error = "option " + name + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    // A value that names a file (or an emulator) cannot be empty.
    const auto take_name = [&](std::string& out, const char* what) {
      if (!take_value(out)) return false;
      if (!out.empty()) return true;
      error = "option " + name + " needs " + what + ", not an empty value";
      return false;
    };
    // One front end, one key script: a second, different one cannot also hold.
    const auto choose_front_end = [&](FrontEndKind kind) {
      if (!front_end_option.empty() && options.front_end != kind) {
        error = front_end_option + " and " + name + " cannot both be given: one front end at a time";
        return false;
      }
      options.front_end = kind;
      front_end_option = name;
      return true;
    };
    const auto take_script = [&](std::string& out, bool file) {
      if (!script_option.empty() && script_option != name) {
        error = script_option + " and " + name + " cannot both be given: one key script at a time";
        return false;
      }
      script_option = name;
      options.has_key_script = true;
      return file ? take_name(out, "a file name") : take_value(out);
    };
    if (name == "--headless") {
      if (!choose_front_end(FrontEndKind::kHeadless)) return false;
    } else if (name == "--window") {
      if (!choose_front_end(FrontEndKind::kWindow)) return false;
    } else if (name == "--terminal") {
      if (!choose_front_end(FrontEndKind::kTerminal)) return false;
    } else if (name == "--keys") {
      if (!take_script(options.key_script, false)) return false;
    } else if (name == "--keys-file") {
      if (!take_script(options.key_script_path, true)) return false;
    } else if (name == "--dump-text") {
      if (!take_name(options.dump_text_path, "a file name")) return false;
    } else if (name == "--dump-attrs") {
      if (!take_name(options.dump_attributes_path, "a file name")) return false;
    } else if (name == "--screenshot") {
      if (!take_name(options.screenshot_path, "a file name")) return false;
    } else if (name == "--wav") {
      if (!take_name(options.wav_path, "a file name")) return false;
    } else if (name == "--opl") {
      if (!take_name(options.opl_emulator, "an emulator's name")) return false;
    } else if (name == "--max-frames") {
      std::string frames;
      if (!take_value(frames)) return false;
      if (!ParseFrames(frames, options.max_frames)) {
        error = "option --max-frames needs a positive number of frames, not '" + Printable(frames) + "'";
        return false;
      }
    } else if (name == "--time-limit" || name == "--idle-limit") {
      std::string text;
      if (!take_value(text)) return false;
      int64_t& seconds = name == "--time-limit" ? options.time_limit_seconds : options.idle_limit_seconds;
      if (!ParseDuration(text, seconds)) {
        error = "option " + name + " needs minutes (or 90s, 10m, 2h; 0 for none), not '" + Printable(text) + "'";
        return false;
      }
    } else if (name == "--door" || name == "--inbox") {
      std::string& path = name == "--door" ? options.door_path : options.inbox_path;
      if (!take_value(path)) return false;
      if (path.empty()) {
        error = "option " + name + (name == "--door" ? " needs the dropfile" : " needs a folder");
        return false;
      }
    } else if (name == "--baud") {
      std::string text;
      if (!take_value(text)) return false;
      int64_t bits = 0;
      if (!ParseNumber(text, bits) || bits < 50 || bits > 100000000) {
        error = "option --baud needs bits a second from 50 up, not '" + Printable(text) + "'";
        return false;
      }
      options.baud = bits;
    } else if (name == "--telnet") options.telnet = true;
    else if (name == "--no-sound") options.no_sound = true;
    else if (name == "--cp437") options.cp437_output = true;
    else if (name == "--no-blink") options.no_blink = true;
    else if (name == "--help") options.show_help = true;
    else if (name == "--version") options.show_version = true;
    else {
      error = "unknown option " + Printable(arg) + " (kovapply --help lists the options)";
      return false;
    }
  }
  // Options of one front end with another.
  const auto needs = [&](bool given, const char* option, FrontEndKind kind, const char* needed) {
    if (!given || options.front_end == kind) return true;
    error = std::string(option) + (front_end_option.empty()
                                       ? " needs " + std::string(needed)
                                       : " cannot go with " + front_end_option + ": it needs " + needed);
    return false;
  };
  if (!needs(options.has_key_script, script_option.c_str(), FrontEndKind::kHeadless, "--headless") ||
      !needs(!options.wav_path.empty(), "--wav", FrontEndKind::kHeadless, "--headless"))
    return false;
  for (const auto& [given, option] :
       {std::pair{options.cp437_output, "--cp437"}, std::pair{options.no_blink, "--no-blink"}}) {
    if (given && (options.front_end == FrontEndKind::kHeadless || options.front_end == FrontEndKind::kWindow)) {
      error = std::string(option) + " is for the terminal; it cannot go with " + front_end_option;
      return false;
    }
  }
  // A call runs in the terminal front end, on the caller's connection.
  if (IsCall(options) || options.baud > 0) {
    const char* what = options.telnet ? "--telnet" : !options.door_path.empty() ? "--door" : "--baud";
    if (options.front_end == FrontEndKind::kHeadless || options.front_end == FrontEndKind::kWindow) {
      error = std::string(what) + " runs in the terminal front end, not with " +
              (options.front_end == FrontEndKind::kHeadless ? "--headless" : "--window");
      return false;
    }
    options.front_end = FrontEndKind::kTerminal;
  }
  return true;
}

std::string HelpText() {
  return "Usage: kovapply [HOST OPTIONS] [PROGRAM ARGUMENTS]\n"
         "The KOV membership application, on an emulated VGA PC with an AdLib.\n"
         "\n"
         "Front ends (default: a window where a display is available, else the terminal):\n"
         "  --window              run in a window\n"
         "  --terminal            run in this terminal\n"
         "  --headless            no window, terminal or audio device; time runs as fast as it can\n"
         "  (one at a time; the headless options need --headless, --cp437 and --no-blink the terminal)\n"
         "Headless:\n"
         "  --keys SCRIPT         key script (see README): Enter Down \"text\" wait:N hold:KEY:N ...\n"
         "  --keys-file FILE      the key script, read from a file\n"
         "  --wav FILE            write the whole run's audio\n"
         "  --max-frames N        end the run after N frames with exit code 124 (default 100000)\n"
         "At the end of any run:\n"
         "  --dump-text FILE      write the 25 shown rows as text\n"
         "  --dump-attrs FILE     write their attribute bytes in hexadecimal\n"
         "  --screenshot FILE     write a 720x400 PNG of the display\n"
         "Sound and terminal:\n"
         "  --opl EMULATOR        OPL emulator: nuked (default, accurate), woody, ken (cheapest), satoh\n"
         "  --cp437               terminal: send raw code page 437 bytes (BBS clients)\n"
         "  --no-blink            terminal: show blinking text steady\n"
         "  --no-sound            open no sound device (the level meters move all the same)\n"
         "Calls (a BBS door, telnet on a socket; see README):\n"
         "  --telnet              speak telnet to the caller on standard input and output\n"
         "  --door FILE           a door: the call as DOOR32.SYS, DOOR.SYS or DORINFO1.DEF says\n"
         "  --inbox DIR           keep every confirmed application in DIR, a file each; the run\n"
         "                        works in a private directory of its own (default in a call:\n"
         "                        the directory kovapply starts in)\n"
         "  --time-limit TIME     end the run after TIME (minutes, or 90s, 10m, 2h; 0 none)\n"
         "  --idle-limit TIME     end the run after TIME without a key (default 10 in a call; 0 none)\n"
         "  --baud N              terminal: pace the output to N bits a second, as a modem would\n"
         "  -h, --help, --version this text; the version\n"
         "\n"
         "Window keys: F11 or Alt+Enter full screen; F10 scaling (sharp, smooth, whole multiples);\n"
         "  F12 screenshot as shown at 960x720, Shift+F12 the exact 720x400 frame.\n"
         "The program's own switch: /# as the last argument shows the music player's version.\n"
         "Exit codes: 0 normal end; 255 Ctrl-Break (also an end signal, a hang-up or a call's\n"
         "limit); 2 bad host option, key script, dropfile, output file or inbox, or a call\n"
         "refused (before the run); 124 --max-frames reached; 74 an output file could not be\n"
         "written during the run; 128+N fault signal N; and the run-time I/O errors after\n"
         "\"Runtime error NNN\": 2-6, 8, 29, 30, 80, 100, 101, 103, 150, 152 (the README says\n"
         "when).\n";
}

// KOV_VERSION comes from the build (the project version in CMakeLists.txt).
std::string VersionText() { return "kovapply " KOV_VERSION "\n"; }

}  // namespace host
