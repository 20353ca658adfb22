// The host's command line: options begin with "--" and are taken off before the
// program sees what remains.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host {

enum class FrontEndKind { kAuto, kHeadless, kWindow, kTerminal };

struct HostOptions {
  FrontEndKind front_end = FrontEndKind::kAuto;
  std::string key_script;
  std::string key_script_path;  // --keys-file: the script is read from there
  bool has_key_script = false;
  std::string dump_text_path;
  std::string dump_attributes_path;
  std::string screenshot_path;
  std::string wav_path;
  std::string opl_emulator;
  int64_t max_frames = 100000;
  bool cp437_output = false;
  bool no_blink = false;
  bool show_help = false;
  bool show_version = false;
  std::vector<std::string> program_arguments;  // what the program sees
};

// Parses argv; on a bad option returns false with a message (exit code 2).
bool ParseCommandLine(int argc, const char* const* argv, HostOptions& options, std::string& error);
std::string HelpText();
std::string VersionText();

}  // namespace host
