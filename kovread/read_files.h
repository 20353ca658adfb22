// Runs kovread over its files: each file in turn, every record in it, in the chosen
// output; a file that cannot be read is reported and the next one taken.
#pragma once
#include <cstdio>

#include "kovread/command_line.h"

namespace kovread {

// Returns the exit status: 0 sound, 1 a fault reported by --check, 2 a file not read.
int ReadFiles(const Options& options, std::FILE* out, std::FILE* err);

}  // namespace kovread
