/*
 * Holds the program's global run-time state: the pending I/O result, the exit steps, and the hooks
 * for halting and output. A failing operation records its code with SetIOResult, and ReadIOResult
 * or CheckIO consumes it. CheckIO hands a failure to RunTimeError, which runs the exit steps,
 * prints the message and ends in Halt.
 */
#include "device/runtime.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace device {

namespace {

uint16_t pending_io_result = 0;
constexpr int kMaxExitSteps = 16;
std::array<ExitStep, kMaxExitSteps> exit_steps = {};
int exit_step_count = 0;
bool halting = false;
HaltHandler halt_handler = nullptr;
StandardOutputWriter standard_output = nullptr;
std::vector<std::string> program_arguments;

// Folds each character into the high byte and shifts it through bit by bit; an empty name leaves
// FFFFh.
uint16_t Crc16(const char* text) {
  uint16_t crc = 0xFFFF;
  for (; *text; ++text) {
    crc ^= static_cast<uint8_t>(*text) << 8;
    for (int bit = 0; bit < 8; ++bit) crc = static_cast<uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  return crc;
}

// Without the directory, the checksum does not depend on where the sources were built.
const char* BaseName(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

}  // namespace

uint16_t PendingIOResult() { return pending_io_result; }
void SetIOResult(uint16_t code) {
  // The first failure wins: code 2 followed by 3 leaves 2 until it is read.
  if (pending_io_result == 0) pending_io_result = code;
}
uint16_t ReadIOResult() {
  const uint16_t code = pending_io_result;
  pending_io_result = 0;
  return code;
}

void CheckIO(CallSite where) {
  if (pending_io_result != 0) RunTimeError(ReadIOResult(), where);
}

void AddExitStep(ExitStep step) {
  // Adding a step again moves it to the end of the list, so it runs once and before the older
  // ones.
  RemoveExitStep(step);
  if (exit_step_count < kMaxExitSteps) exit_steps[static_cast<size_t>(exit_step_count++)] = step;
}

void RemoveExitStep(ExitStep step) {
  auto end = exit_steps.begin() + exit_step_count;
  auto it = std::remove(exit_steps.begin(), end, step);
  exit_step_count = static_cast<int>(it - exit_steps.begin());
}

void RunExitSteps() {
  if (halting) return;  // an exit step that halts again ends the process at once
  halting = true;
  while (exit_step_count > 0) {
    // The count drops before the call, so a running step is already off the list and may add or
    // remove others.
    const ExitStep step = exit_steps[static_cast<size_t>(--exit_step_count)];
    step();
  }
  halting = false;
}

void Halt(int code) {
  RunExitSteps();
  pending_io_result = 0;
  if (halt_handler) halt_handler(code);
  std::fflush(stdout);
  std::exit(code);
}

std::string RunTimeErrorLocation(CallSite where) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X:%04X", Crc16(BaseName(where.file)),
                static_cast<unsigned>(where.line & 0xFFFF));
  return text;
}

void RunTimeError(uint16_t code, CallSite where) {
  char message[64];
  std::snprintf(message, sizeof message, "Runtime error %03u at %s.\r\n", static_cast<unsigned>(code % 1000),
                RunTimeErrorLocation(where).c_str());
  // After the exit steps, so that a terminal front end has given the screen back.
  RunExitSteps();
  WriteStandardOutput(message);
  // The RunExitSteps call inside Halt does nothing here: the list is empty or a run is already
  // under way.
  Halt(code);
}

void SetHaltHandler(HaltHandler handler) { halt_handler = handler; }
void SetStandardOutput(StandardOutputWriter writer) { standard_output = writer; }
void WriteStandardOutput(const char* text) {
  if (standard_output) {
    standard_output(text);
  } else {
    std::fputs(text, stdout);
    std::fflush(stdout);
  }
}

void SetProgramArguments(std::vector<std::string> arguments) { program_arguments = std::move(arguments); }
const std::vector<std::string>& ProgramArguments() { return program_arguments; }

}  // namespace device
