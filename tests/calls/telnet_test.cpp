// The telnet protocol on a caller's connection: negotiation without loops, commands and
// subnegotiations that never become keys, Enter as the clients send it, the window size
// and the terminal type.
#include <gtest/gtest.h>

#include <string>

#include "host/calls/telnet.h"

namespace {

using namespace host::telnet;

std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

// A session after its opening, fed input whole or a byte at a time.
struct Session {
  host::TelnetSession telnet;
  std::string opening, data, replies;
  Session() { telnet.Start(opening); }
  void Feed(const std::string& bytes, bool byte_by_byte = false) {
    if (!byte_by_byte) return telnet.Receive(bytes, data, replies);
    for (char c : bytes) telnet.Receive(std::string(1, c), data, replies);
  }
};

TEST(Telnet, OpensWithWhatABoardNegotiates) {
  Session s;
  EXPECT_EQ(s.opening, Bytes({kIac, kWill, kEcho, kIac, kWill, kSuppressGoAhead, kIac, kWill, kBinary, kIac, kDo,
                              kBinary, kIac, kDo, kWindowSize, kIac, kDo, kTerminalType}));
  EXPECT_FALSE(s.telnet.Settled());
}

// What reaches the program: the caller's data alone, however the bytes are cut.
TEST(Telnet, OnlyTheCallersDataComesThrough) {
  const struct {
    const char* name;
    std::string in, data;
  } cases[] = {
      {"plain text", "abc", "abc"},
      {"CR LF is one Enter", "a\r\nb\r\n", "a\rb\r"},
      {"CR NUL is one Enter", Bytes({'a', '\r', 0, 'b'}), "a\rb"},
      {"a lone CR is one Enter", "a\rb\r\r", "a\rb\r\r"},
      {"CR CR LF is two", "\r\r\n", "\r\r"},
      {"a lone LF passes", "\n", "\n"},
      {"a NUL not after CR passes", Bytes({0}), Bytes({0})},
      {"IAC IAC is data FFh", Bytes({'x', kIac, kIac, 'y'}), Bytes({'x', 0xFF, 'y'})},
      {"a negotiation is no Ctrl-C", Bytes({kIac, kWill, kSuppressGoAhead}), ""},
      {"every other command is dropped",
       Bytes({kIac, 241, kIac, 242, kIac, 243, kIac, 244, kIac, 245, kIac, 246, kIac, 247, kIac, 248, kIac, 249,
              kIac, kSe, 'k'}),
       "k"},
      {"a subnegotiation's bytes are no keys", Bytes({kIac, kSb, kTerminalType, 0, 3, 13, 27, '[', 'A', kIac, kSe}), ""},
      {"CR, a command, LF: still one Enter", Bytes({'\r', kIac, 241, '\n'}), "\r"},
      {"an overlong subnegotiation is dropped whole",
       Bytes({kIac, kSb, 99}) + std::string(500, 'z') + Bytes({kIac, kSe, 'q'}), "q"},
      {"a subnegotiation never ended gives way to a command",
       Bytes({kIac, kSb, kWindowSize, 0, 'x', kIac, kWill, kEcho, 'd'}), "d"},
      {"IAC IAC inside a subnegotiation stays in it", Bytes({kIac, kSb, 99, kIac, kIac, kIac, kSe, 'e'}), "e"},
  };
  for (const auto& c : cases) {
    for (bool byte_by_byte : {false, true}) {
      Session s;
      s.Feed(c.in, byte_by_byte);
      EXPECT_EQ(s.data, c.data) << c.name << (byte_by_byte ? ", a byte at a time" : "");
    }
  }
}

TEST(Telnet, AnswersOnceAndRefusesWhatItDoesNotSpeak) {
  const struct {
    const char* name;
    std::string in, replies;
  } cases[] = {
      {"our offers taken: no answer", Bytes({kIac, kDo, kEcho, kIac, kDo, kSuppressGoAhead, kIac, kDo, kBinary}), ""},
      {"our requests taken: no answer", Bytes({kIac, kWill, kWindowSize, kIac, kWill, kBinary}), ""},
      {"the terminal type taken: asked for", Bytes({kIac, kWill, kTerminalType}),
       Bytes({kIac, kSb, kTerminalType, kTerminalTypeSend, kIac, kSe})},
      {"an offer of line mode refused", Bytes({kIac, kWill, 34, kIac, kWill, 34}),
       Bytes({kIac, kDont, 34, kIac, kDont, 34})},
      {"a request for timing marks refused", Bytes({kIac, kDo, 6}), Bytes({kIac, kWont, 6})},
      {"a go-ahead suppressed on the caller's side is fine", Bytes({kIac, kWill, kSuppressGoAhead}),
       Bytes({kIac, kDo, kSuppressGoAhead})},
      {"a refusal of an offer is not answered", Bytes({kIac, kDont, kEcho, kIac, kWont, kWindowSize}), ""},
      {"an option given up is acknowledged", Bytes({kIac, kWill, kBinary, kIac, kWont, kBinary}),
       Bytes({kIac, kDont, kBinary})},
      {"asked again after a refusal: agreed", Bytes({kIac, kDont, kEcho, kIac, kDo, kEcho}),
       Bytes({kIac, kWill, kEcho})},
  };
  for (const auto& c : cases) {
    Session s;
    s.Feed(c.in);
    EXPECT_EQ(s.replies, c.replies) << c.name;
    EXPECT_EQ(s.data, "") << c.name;
  }
}

TEST(Telnet, LearnsTheWindowSizeAndTheTerminalType) {
  Session s;
  s.Feed(Bytes({kIac, kWill, kWindowSize, kIac, kSb, kWindowSize, 0, 80, 0, 25, kIac, kSe}));
  EXPECT_EQ(s.telnet.columns(), 80);
  EXPECT_EQ(s.telnet.rows(), 25);
  EXPECT_FALSE(s.telnet.Settled()) << "the terminal type is still to come";
  // A size of 255 columns: the byte FFh doubled.
  s.Feed(Bytes({kIac, kSb, kWindowSize, 0, kIac, kIac, 0, 50, kIac, kSe}));
  EXPECT_EQ(s.telnet.columns(), 255);
  EXPECT_EQ(s.telnet.rows(), 50);
  EXPECT_EQ(s.telnet.size_reports(), 2);
  s.Feed(Bytes({kIac, kWill, kTerminalType}));
  s.Feed(Bytes({kIac, kSb, kTerminalType, kTerminalTypeIs}) + "xterm-256color" + Bytes({kIac, kSe}));
  EXPECT_EQ(s.telnet.terminal_type(), "XTERM-256COLOR");
  EXPECT_TRUE(s.telnet.Settled());
  // A second answer (a client cycling through its names) changes nothing.
  s.Feed(Bytes({kIac, kSb, kTerminalType, kTerminalTypeIs}) + "ANSI" + Bytes({kIac, kSe}));
  EXPECT_EQ(s.telnet.terminal_type(), "XTERM-256COLOR");
  EXPECT_EQ(s.data, "");
}

TEST(Telnet, WhatCannotBeRightIsNotTaken) {
  {
    Session s;  // a size before the caller agreed to send one, and one of the wrong length
    s.Feed(Bytes({kIac, kSb, kWindowSize, 0, 80, 0, 25, kIac, kSe}));
    s.Feed(Bytes({kIac, kWont, kWindowSize, kIac, kSb, kWindowSize, 0, 80, 0, kIac, kSe}));
    EXPECT_EQ(s.telnet.size_reports(), 0);
  }
  {
    Session s;  // a terminal type with an escape sequence in it
    s.Feed(Bytes({kIac, kWill, kTerminalType, kIac, kSb, kTerminalType, kTerminalTypeIs}) + "xterm\x1b]0;x" +
           Bytes({kIac, kSe}));
    EXPECT_EQ(s.telnet.terminal_type(), "");
    s.Feed(Bytes({kIac, kWont, kWindowSize}));
    EXPECT_TRUE(s.telnet.Settled()) << "answered, if not usefully";
  }
  {
    Session s;  // sides no terminal has are not believed (0, unknown), each on its own
    s.Feed(Bytes({kIac, kWill, kWindowSize, kIac, kSb, kWindowSize, kIac, kIac, kIac, kIac, kIac, kIac, kIac, kIac,
                  kIac, kSe}));
    EXPECT_EQ(s.telnet.columns(), 0);
    EXPECT_EQ(s.telnet.rows(), 0);
    EXPECT_EQ(s.telnet.size_reports(), 1) << "a report all the same: the front end measures again";
    s.Feed(Bytes({kIac, kSb, kWindowSize, 0x03, 0xE8, 0x03, 0xE9, kIac, kSe}));  // 1000 x 1001
    EXPECT_EQ(s.telnet.columns(), 1000);
    EXPECT_EQ(s.telnet.rows(), 0);
  }
  {
    Session s;  // a caller who refuses both questions is settled too
    s.Feed(Bytes({kIac, kWont, kWindowSize, kIac, kWont, kTerminalType}));
    EXPECT_TRUE(s.telnet.Settled());
    EXPECT_EQ(s.telnet.columns(), 0);
  }
}

TEST(Telnet, SendsDataAsTheProtocolCarriesIt) {
  Session s;
  std::string out;
  s.telnet.Send(Bytes({'a', 0xFF, '\r', '\n'}), out);
  EXPECT_EQ(out, Bytes({'a', 0xFF, 0xFF, '\r', 0, '\n'})) << "not binary yet: CR NUL";
  s.Feed(Bytes({kIac, kDo, kBinary}));
  out.clear();
  s.telnet.Send(Bytes({'a', 0xFF, '\r', '\n'}), out);
  EXPECT_EQ(out, Bytes({'a', 0xFF, 0xFF, '\r', '\n'}));
}

TEST(Telnet, TerminalTypeChoosesTheCharset) {
  using host::CallerCharset;
  const std::pair<const char*, CallerCharset> cases[] = {
      {"XTERM-256COLOR", CallerCharset::kUtf8}, {"xterm", CallerCharset::kUtf8},
      {"SCREEN.XTERM-256COLOR", CallerCharset::kUtf8}, {"TMUX-256COLOR", CallerCharset::kUtf8},
      {"VT100", CallerCharset::kUtf8}, {"LINUX", CallerCharset::kUtf8}, {"ST", CallerCharset::kUtf8},
      {"ANSI", CallerCharset::kCp437}, {"ANSI-BBS", CallerCharset::kCp437}, {"SYNCTERM", CallerCharset::kCp437},
      {"PC-ANSI", CallerCharset::kCp437}, {"NETRUNNER", CallerCharset::kCp437}, {"", CallerCharset::kCp437},
      {"STRANGE", CallerCharset::kCp437},
  };
  for (const auto& [type, charset] : cases) EXPECT_EQ(host::CharsetForTerminalType(type), charset) << type;
}

}  // namespace
