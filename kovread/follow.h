// kovread --follow FOLDER: each application that arrives in a folder (an inbox), printed
// as it comes, until interrupted.
#pragma once
#include <cstdio>

#include "kovread/command_line.h"

namespace kovread {

// Runs until the process is interrupted; returns 2 when the folder cannot be followed or
// goes away, or the output cannot be written.
int Follow(const Options& options, std::FILE* out, std::FILE* err);

}  // namespace kovread
