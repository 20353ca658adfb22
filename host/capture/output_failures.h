// Output files that the command line asked for (--wav, --dump-text, --dump-attrs,
// --screenshot, a key script's text:, attrs: and png:, a record for --inbox) and that could
// not be written: each failure is said on standard error, naming the file and why, and a
// run that would have ended with 0 or 124 ends with kOutputFailedExitCode instead, so that
// no caller takes a broken file for a good one. Other codes (Ctrl-Break, a run-time error)
// say what ended the program and stay.
#pragma once
#include <string>

#include "host/capture/cannot_write.h"

namespace host {

constexpr int kOutputFailedExitCode = 74;  // EX_IOERR, as sysexits.h names it

// Says "kovapply: MESSAGE" ("cannot write PATH: why") and remembers that an output failed.
void ReportOutputFailure(const std::string& message);
// Remembers a call's record that the inbox did not take (said in the board's log): the
// call ends with kOutputFailedExitCode however it ends, a hang-up or a limit (255) too, so
// that a board's service manager never counts a lost application as a call that went well.
void NoteUndeliveredRecord();
// The code the process ends with, given the code the run ended with.
int ExitCodeAfterOutputs(int code);

}  // namespace host
