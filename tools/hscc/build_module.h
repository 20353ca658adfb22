// Lays a parsed score out as HSC-Tracker module bytes and checks the format's rules.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/hscc/score.h"

namespace hscc {

bool BuildModule(const Score& score, std::vector<uint8_t>& module, std::string& error);

}  // namespace hscc
