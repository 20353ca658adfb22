// kovapply: the host program. Takes the host options off the command line, starts the
// emulated PC and a front end, and runs the program on it.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>

#include "device/adlib.h"
#include "device/machine.h"
#include "device/runtime.h"
#include "host/calls/call.h"
#include "host/calls/caller_line.h"
#include "host/core/call_log.h"
#include "host/calls/door.h"
#include "host/core/dos_prompt.h"
#include "host/core/end_dumps.h"
#include "host/core/end_signals.h"
#include "host/core/front_end.h"
#include "host/terminal/line_here.h"
#include "host/terminal/terminal.h"
#include "host/window/window.h"
#include "host/core/key_script.h"
#include "host/core/message.h"
#include "host/core/options.h"
#include "host/capture/output_failures.h"
#include "host/capture/wav_capture.h"
#include "shell/program.h"

namespace {

// The standard streams' descriptors, on every system.
constexpr int kStandardInput = 0;
constexpr int kStandardOutput = 1;

std::unique_ptr<host::FrontEnd> front_end;

host::HostOptions options;

void FinishFrontEnd() {
  if (front_end) front_end->Finish();
}

// A path given on the command line, made independent of the directory a call works in
// (its bytes as they are, UTF-8 on Windows).
void MakeAbsolute(std::string& path) {
  if (path.empty()) return;
  const std::filesystem::path given(std::u8string(path.begin(), path.end()));
  std::error_code error;
  if (given.is_absolute()) return;
  const std::u8string absolute = std::filesystem::absolute(given, error).u8string();
  if (!error) path.assign(absolute.begin(), absolute.end());
}

void WriteEndDumps() { host::WriteEndDumps(options); }

// The terminal front end on its line: a caller not at a terminal here (telnet, a door's
// socket, the board's connection, or a board's pipes), else this machine's terminal (a
// door's caller on the board's pseudo-terminal too).
std::unique_ptr<host::FrontEnd> MakeTerminal(const host::HostOptions& options) {
  std::unique_ptr<host::TerminalLine> line;
  if (options.telnet || options.caller_fd >= 0 || (!options.door_path.empty() && !host::InputIsTerminal())) {
    const int in = options.caller_fd >= 0 ? options.caller_fd : kStandardInput;
    const int out = options.caller_fd >= 0 ? options.caller_fd : kStandardOutput;
    // The protocol is negotiated only when asked: a board has done it on its sockets.
    const auto protocol = options.telnet ? host::CallerProtocol::kTelnet : host::CallerProtocol::kAsTheBoardSpeaks;
    line = std::make_unique<host::CallerLine>(in, out, protocol, options.cp437_output, options.baud);
  } else {
    // The log of kept applications (an SSH ForceCommand's caller, a door at the board's
    // console) must not land on the screen the program draws: where standard error is
    // this terminal, it goes to syslog.
    if (host::KeepsApplications(options)) host::KeepLogFromCaller(kStandardOutput);
    line = host::MakeLineHere(options.cp437_output, options.door_caller, options.baud);
  }
  return host::MakeTerminal(options, std::move(line), host::MakeAudioOutput());
}

std::unique_ptr<host::FrontEnd> ChooseFrontEnd(const host::HostOptions& options,
                                               host::KeyScript script, std::string& error) {
  switch (options.front_end) {
    case host::FrontEndKind::kHeadless:
      return host::MakeHeadless(options, std::move(script));
    case host::FrontEndKind::kWindow:
      return host::MakeWindow(options, error);
    case host::FrontEndKind::kTerminal:
      return MakeTerminal(options);
    case host::FrontEndKind::kAuto:
      break;
  }
  if (host::HasDisplay()) {
    std::string window_error;
    if (auto window = host::MakeWindow(options, window_error)) return window;
    host::Say("no window (" + window_error + "); using the terminal");
  }
  if (host::TerminalHere()) return MakeTerminal(options);
  error = "no display and no terminal; use --headless";
  return nullptr;
}

// The whole of a key script file (a pipe such as /dev/stdin too); a directory, a read that
// fails or a file larger than a key script may be (/dev/zero) is an error saying why.
bool ReadKeyScriptFile(const std::string& path, std::string& text, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    error = std::strerror(errno);
    return false;
  }
  struct stat info {};
  if (::fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
    std::fclose(file);
    error = std::strerror(EISDIR);
    return false;
  }
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0 && text.size() <= host::kMaxKeyScriptBytes)
    text.append(buffer, n);
  const bool failed = std::ferror(file) != 0;
  if (failed) error = std::strerror(errno);
  std::fclose(file);
  if (!failed && text.size() > host::kMaxKeyScriptBytes) {
    error = "it is larger than the " + std::to_string(host::kMaxKeyScriptBytes >> 20) + " MiB a key script may be";
    return false;
  }
  return !failed;
}

// An allocation that cannot be had ends the run as DOS's "not enough memory" would, the
// terminal given back first, rather than by an uncaught exception.
void OutOfMemory() {
  std::set_new_handler(nullptr);
  std::fputs("kovapply: out of memory\n", stderr);
  device::Halt(8);
}

}  // namespace

int main(int argc, char** argv) {
  host::InstallEndSignals();  // before anything else: a signal during start-up is not lost
  std::set_new_handler(OutOfMemory);
  // An output file that could not be written changes how a run that went well ends.
  device::SetHaltHandler([](int code) {
    std::fflush(stdout);
    std::exit(host::ExitCodeAfterOutputs(code));
  });
  std::string error;
  if (!host::ParseCommandLine(argc, argv, options, error)) {
    host::Say(error);
    return 2;
  }
  if (options.show_help) {
    std::fputs(host::HelpText().c_str(), stdout);
    return 0;
  }
  if (options.show_version) {
    std::fputs(host::VersionText().c_str(), stdout);
    return 0;
  }
  // The board's log from the start, so that a refusal is in it too.
  if (!options.log_path.empty() && !host::OpenCallLogFile(options.log_path, error)) {
    host::Say(error);
    return 2;
  }
  host::KeyScript script;
  if (options.has_key_script) {
    if (!options.key_script_path.empty() && !ReadKeyScriptFile(options.key_script_path, options.key_script, error)) {
      host::Say("cannot read the key script " + options.key_script_path + ": " + error);
      return 2;
    }
    host::ScriptError script_error;
    if (!host::ParseKeyScript(options.key_script, script, script_error)) {
      host::Say("key script: " + script_error.message);
      return 2;
    }
  }
  if (!options.opl_emulator.empty() && !device::adlib::SelectEmulator(options.opl_emulator)) {
    host::Say("unknown OPL emulator '" + host::Printable(options.opl_emulator) + "' (kovapply --help lists them)");
    return 2;
  }

  // Before the run, a failure ends it with 2; a call's directory goes with it (an exit step).
  // In a call it is a line of the board's log, which never goes to the caller (inetd leaves
  // standard error on the connection).
  const auto fail = [](const std::string& message) {
    if (host::IsCall(options)) host::CallLog(message);
    else host::Say(message);
    device::Halt(2);
  };
  host::Dropfile dropfile;
  if (host::IsCall(options)) host::KeepLogFromCaller(kStandardOutput);
  if (!options.connect_address.empty() && !host::ConnectToBoard(options, error)) fail(error);
  if (!options.door_path.empty() && !host::PrepareDoor(options, dropfile, error)) fail(error);
  if (options.caller_fd >= 0) host::KeepLogFromCaller(options.caller_fd);
  if (options.node > 0) dropfile.node = static_cast<int>(options.node);
  if (host::KeepsApplications(options)) {
    for (std::string* path : {&options.dump_text_path, &options.dump_attributes_path, &options.screenshot_path,
                              &options.wav_path})
      MakeAbsolute(*path);
    // Records go to the inbox; in a call without one, to the directory it was started in.
    if (!host::BeginCall(options.inbox_path.empty() ? "." : options.inbox_path, dropfile.node, error)) fail(error);
  }
  if (!options.door_path.empty()) {
    host::CallLog(host::WhoCalls(dropfile) + " in the door" +
                  (dropfile.seconds_left > 0 ? ", " + host::TimeLeftText(dropfile.seconds_left) : ""));
  }
  if (!host::CheckEndDumps(options, error)) fail(error);
  front_end = ChooseFrontEnd(options, std::move(script), error);
  if (!front_end) fail(error);
  device::PowerOn();
  host::ShowDosPrompt(options.program_arguments);
  if (!front_end->Start(error)) fail(error);
  device::AttachHost(front_end.get());
  device::AddExitStep(FinishFrontEnd);  // runs before the call's own end
  device::AddExitStep(WriteEndDumps);   // what the display showed when the run ended, before that
  errno = 0;
  if (!options.wav_path.empty() && !host::StartWavCapture(options.wav_path))
    fail(host::CannotWrite(options.wav_path, errno));
  device::SetProgramArguments(options.program_arguments);
  shell::RunProgram();
}
