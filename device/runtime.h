// The program's run-time support: the pending I/O result, CheckIO, the exit steps
// and the halt, and the program's own command-line arguments.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace device {

// Where a call was made, filled in by default arguments at the call site (as
// std::source_location would be; this form also builds with older clang).
struct CallSite {
  const char* file;
  unsigned line;
  static constexpr CallSite Here(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE()) {
    return {file, line};
  }
};

// Pending I/O result: set by the first failing I/O operation, 0 for none.
uint16_t PendingIOResult();
void SetIOResult(uint16_t code);  // keeps an earlier pending result
uint16_t ReadIOResult();          // returns it and clears it

// Ends the program as a run-time error when an I/O result is pending. The location
// printed is where CheckIO was called: "SSSS:OOOO" with SSSS a checksum of the
// source file's name and OOOO the line, in hexadecimal, so a code always gives the
// same location and a reader can find the call.
void CheckIO(CallSite where = CallSite::Here());

// Exit steps run on every way out, the last added first (music stop, vectors, host restore).
using ExitStep = void (*)();
void AddExitStep(ExitStep step);
void RemoveExitStep(ExitStep step);

// Ends the program: runs the exit steps, then the halt handler (the process exits with code).
[[noreturn]] void Halt(int code);
[[noreturn]] void RunTimeError(uint16_t code, CallSite where);
std::string RunTimeErrorLocation(CallSite where);

// How the process ends after the exit steps. The default calls std::exit; tests that
// run program code in-process install one that throws.
using HaltHandler = void (*)(int code);
void SetHaltHandler(HaltHandler handler);
// Where the run-time error message goes ("DOS standard output"); default stdout.
using StandardOutputWriter = void (*)(const char* text);
void SetStandardOutput(StandardOutputWriter writer);
void WriteStandardOutput(const char* text);

// Program arguments, host options already taken off (ParamCount / ParamStr).
void SetProgramArguments(std::vector<std::string> arguments);
const std::vector<std::string>& ProgramArguments();

}  // namespace device
