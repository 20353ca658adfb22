// kovapply in the page: the host options the page passes (its query string's key script
// or nothing), the emulated PC, a page front end, and the program on it. The exports
// below are what the page's script calls.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <string>

#include "device/adlib.h"
#include "device/console.h"
#include "device/display_model.h"
#include "device/machine.h"
#include "device/runtime.h"
#include "host/capture/output_failures.h"
#include "host/capture/text_dump.h"
#include "host/core/dos_prompt.h"
#include "host/core/end_dumps.h"
#include "host/core/options.h"
#include "shell/program.h"
#include "web/page_calls.h"
#include "web/page_front_end.h"
#include "web/page_screen.h"

namespace {

std::unique_ptr<web::PageFrontEnd> front_end;
// The canvas as the page last gave it (it may come before the front end exists).
struct {
  int width = 720, height = 400;
  host::Scaling scaling = host::Scaling::kSharp;
} placement;

void FinishFrontEnd() {
  if (front_end) front_end->Finish();
}

[[noreturn]] void Stop(const std::string& message, int code) {
  kov_page_output(("kovapply: " + message + "\n").c_str());
  kov_page_halt(code);
  __builtin_unreachable();
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int kov_key(int down, const char* code, const char* key, int ctrl_or_alt) {
  return front_end && front_end->OnKey(down != 0, code, key, ctrl_or_alt != 0) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void kov_text(const char* utf8) {
  if (front_end) front_end->OnText(utf8);
}

EMSCRIPTEN_KEEPALIVE void kov_release_keys() {
  if (front_end) front_end->ReleaseKeys();
}

EMSCRIPTEN_KEEPALIVE void kov_start_audio(int rate_hz) {
  if (front_end) front_end->StartAudio(rate_hz);
}

// The room for the canvas in device pixels; scaling 0 sharp, 1 smooth (both at 4:3), 2
// whole multiples with square dots, 3 the CRT look (which the page draws with WebGL 2).
// Returns the canvas's size, width << 16 | height.
EMSCRIPTEN_KEEPALIVE int kov_place(int width, int height, int scaling) {
  placement = {width, height, static_cast<host::Scaling>(std::clamp(scaling, 0, host::kScalingCount - 1))};
  host::Scaling scaling_used = placement.scaling;
  const host::Placement canvas = front_end ? front_end->Place(placement.width, placement.height, placement.scaling)
                                           : web::PageScreen::CanvasFor(width, height, scaling_used);
  return canvas.width << 16 | canvas.height;
}

// 1 when the canvas kov_place gave is the CRT look's: the areas drawn are the 720 x 400
// frame's; 0 when it is the scaler's (for the CRT look too where its lines do not fit:
// kov_crt_minimum_height).
EMSCRIPTEN_KEEPALIVE int kov_sends_frame() {
  if (front_end) return front_end->sends_frame() ? 1 : 0;
  host::Scaling scaling = placement.scaling;
  web::PageScreen::CanvasFor(placement.width, placement.height, scaling);
  return scaling == host::Scaling::kCrt ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int kov_crt_minimum_height() { return host::kCrtMinimumHeight; }

// The canvas was made anew at the size kov_place gave: everything is drawn on it now.
EMSCRIPTEN_KEEPALIVE void kov_redraw() {
  if (front_end) front_end->Redraw();
}

// The display as it is now, written to path: 0 text, 1 attributes, 2 PNG.
EMSCRIPTEN_KEEPALIVE void kov_dump(int kind, const char* path) {
  const host::TokenKind kinds[] = {host::TokenKind::kDumpText, host::TokenKind::kDumpAttributes, host::TokenKind::kDumpPng};
  host::WriteDump(kinds[std::clamp(kind, 0, 2)], path);
}

// The screen for the page's text mirror, as one string: a line with the cursor's row and
// column (0-based; -1 -1 when it does not show) and the console's window (left, top,
// right, bottom, 0-based), then the text dump and the attribute dump.
EMSCRIPTEN_KEEPALIVE const char* kov_read_screen() {
  static device::DisplayModel display;  // large: not on the stack
  static std::string screen;
  display.Sample();
  int row = -1, column = -1;
  for (int r = 0; display.cursor().shown && r < device::kTextRows && column < 0; ++r) {
    column = display.CursorColumn(r);
    row = column < 0 ? -1 : r;
  }
  const device::ConsoleState& console = device::console;
  screen = std::to_string(row) + ' ' + std::to_string(column) + ' ' + std::to_string(console.window_left) + ' ' +
           std::to_string(console.window_top) + ' ' + std::to_string(console.window_right) + ' ' +
           std::to_string(console.window_bottom) + '\n' + host::TextDump(display) + host::AttributeDump(display);
  return screen.c_str();
}

}  // extern "C"

int main(int argc, char** argv) {
  device::SetStandardOutput([](const char* text) { kov_page_output(text); });
  // As the native run: an output that could not be written changes how a run that went well ends.
  device::SetHaltHandler([](int code) { kov_page_halt(host::ExitCodeAfterOutputs(code)); });
  host::HostOptions options;
  std::string error;
  if (!host::ParseCommandLine(argc, argv, options, error)) Stop(error, 2);
  host::KeyScript script;
  if (options.has_key_script) {
    host::ScriptError script_error;
    if (!host::ParseKeyScript(options.key_script, script, script_error)) Stop("key script: " + script_error.message, 2);
  }
  if (!options.opl_emulator.empty() && !device::adlib::SelectEmulator(options.opl_emulator))
    Stop("unknown OPL emulator '" + options.opl_emulator + "'", 2);
  if (options.front_end == host::FrontEndKind::kHeadless) front_end = web::MakeScriptPage(options, std::move(script));
  else front_end = web::MakeApplicantPage(options);
  front_end->Place(placement.width, placement.height, placement.scaling);
  device::PowerOn();
  host::ShowDosPrompt(options.program_arguments);
  if (!front_end->Start(error)) Stop(error, 2);
  device::AttachHost(front_end.get());
  device::AddExitStep(FinishFrontEnd);  // added first, so it runs last
  device::SetProgramArguments(options.program_arguments);
  shell::RunProgram();
}
