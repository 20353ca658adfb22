// The telnet protocol parser on any byte stream from a caller, fed in pieces as a
// connection delivers them, negotiating or passive (a board's socket): it never reads out
// of bounds, its replies stay in proportion to what came in (none when passive), and no
// protocol byte comes out as data.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/calls/telnet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t piece = data[0] % 32 + 1;
  const bool passive = (data[0] & 0x80) != 0;
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  host::TelnetSession session;
  std::string replies, keys, sent;
  if (passive) session.StartPassive();
  else session.Start(replies);
  replies.clear();
  size_t given = 0;
  while (!rest.empty()) {
    const size_t take = rest.size() < piece ? rest.size() : piece;
    session.Receive(rest.substr(0, take), keys, replies);
    rest.remove_prefix(take);
    given += take;
    // At most one reply (3 bytes, or 6 with a terminal type request) for each command
    // of 3 bytes that came in.
    if (replies.size() > 3 * given || (passive && !replies.empty())) __builtin_trap();
    if (keys.size() > given) __builtin_trap();
  }
  // With no IAC in the input, the data is the input less the LF or NUL after each CR.
  if (std::string_view(reinterpret_cast<const char*>(data + 1), size - 1).find('\xff') == std::string_view::npos) {
    std::string expected;
    bool after_cr = false;
    for (size_t i = 1; i < size; ++i) {
      const char c = static_cast<char>(data[i]);
      if (after_cr && (c == '\n' || c == '\0')) {
        after_cr = false;
        continue;
      }
      after_cr = c == '\r';
      expected += c;
    }
    if (keys != expected) __builtin_trap();
  }
  if (session.terminal_type().size() > host::telnet::kMaxTerminalType) __builtin_trap();
  session.Send(keys, sent);
  if (sent.size() < keys.size()) __builtin_trap();
  return 0;
}
