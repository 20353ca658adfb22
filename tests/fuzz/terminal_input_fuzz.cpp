// The terminal front end's input decoder on any byte stream, in both encodings, fed in
// pieces as a terminal delivers them.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "host/terminal_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const auto encoding = (data[0] & 1) ? host::InputEncoding::kCp437 : host::InputEncoding::kUtf8;
  const size_t piece = (data[0] >> 1) % 16 + 1;
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string pending;
  std::vector<host::TerminalKey> keys;
  while (!rest.empty() || !pending.empty()) {
    const size_t take = rest.size() < piece ? rest.size() : piece;
    pending.append(rest.substr(0, take));
    rest.remove_prefix(take);
    const bool flush = rest.empty();
    const size_t used = host::DecodeTerminalInput(pending, encoding, flush, keys);
    if (used > pending.size()) __builtin_trap();
    pending.erase(0, used);
    if (flush) break;
  }
  for (const host::TerminalKey& key : keys)
    if (key.stroke.scan == 0 || key.stroke.scan > 0x7F) __builtin_trap();  // every key is a real set-1 key
  return 0;
}
