// The C++ file that defines the crunched pictures as constant arrays.
#pragma once
#include <string>
#include <vector>

#include "tools/crunch/art.h"
#include "tools/crunch/cruncher.h"

namespace crunch {

struct Picture {
  Art art;
  Crunched crunched;
};

std::string GeneratedSource(const std::vector<Picture>& pictures);

}  // namespace crunch
