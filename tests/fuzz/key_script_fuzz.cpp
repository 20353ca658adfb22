// The headless key-script parser on any text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/core/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string script(reinterpret_cast<const char*>(data), size);
  host::KeyScript tokens;
  host::ScriptError error;
  if (!host::ParseKeyScript(script, tokens, error) && error.message.empty()) __builtin_trap();
  return 0;
}
