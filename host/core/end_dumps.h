// The dumps of what the display shows: at moments a key script names, and at the end of
// any run (--dump-text, --dump-attrs, --screenshot), whichever front end ran it.
#pragma once
#include <string>

#include "host/core/key_script.h"
#include "host/core/options.h"

namespace host {

// Writes the display as it is now: kDumpText, kDumpAttributes or kDumpPng. A failure is
// said on standard error.
void WriteDump(TokenKind kind, const std::string& path);

// Finds out before the run, not after it, that an end-of-run dump cannot be written.
bool CheckEndDumps(const HostOptions& options, std::string& error);
void WriteEndDumps(const HostOptions& options);

}  // namespace host
