#include "host/core/message.h"

#include <cstdio>

#include "device/cp437.h"

namespace host {

std::string Printable(const std::string& text) { return device::Escaped(text, true); }

std::string Harmless(const std::string& text) { return device::Escaped(text, false); }

void Say(const std::string& message) {
  const std::string line = "kovapply: " + Harmless(message) + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

}  // namespace host
