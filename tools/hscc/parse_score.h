// Reads a score file. Errors name the file and line: "tune1.score:12: ...".
#pragma once
#include <string>

#include "tools/hscc/score.h"

namespace hscc {

// Returns false and sets error on the first fault.
bool ParseScore(const std::string& path, const std::string& text, Score& score, std::string& error);

}  // namespace hscc
