// The terminal front end's input reader on any byte stream, in both encodings, fed in
// pieces as a terminal delivers them, with time passing between the reads.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "host/terminal/input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const auto encoding = (data[0] & 1) ? host::InputEncoding::kCp437 : host::InputEncoding::kUtf8;
  const size_t piece = (data[0] >> 1) % 16 + 1;
  const int step_ms = data[1] % 80;  // from reads far quicker than the Esc wait to slower ones
  std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
  host::TerminalKeyReader reader(encoding);
  host::TerminalKeyReader::Clock::time_point now{};
  std::vector<host::TerminalKey> keys;
  while (!rest.empty()) {
    const size_t take = rest.size() < piece ? rest.size() : piece;
    reader.Add(rest.substr(0, take), now);
    rest.remove_prefix(take);
    reader.Take(now, keys);
    now += std::chrono::milliseconds(step_ms);
  }
  // Once the wait is over nothing is left waiting.
  reader.Take(now + host::TerminalKeyReader::kEscapeWait, keys);
  if (reader.Deadline() != host::TerminalKeyReader::Clock::time_point::max()) __builtin_trap();
  for (const host::TerminalKey& key : keys)
    if (key.stroke.scan == 0 || key.stroke.scan > 0x7F) __builtin_trap();  // every key is a real set-1 key
  return 0;
}
