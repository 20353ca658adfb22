#include "host/calls/telnet.h"

namespace host {

namespace {

using namespace telnet;

// The options we take on our side, and the ones we let the caller take on his.
bool OursToOffer(uint8_t option) {
  return option == kEcho || option == kSuppressGoAhead || option == kBinary;
}
bool HisToAccept(uint8_t option) {
  return option == kWindowSize || option == kTerminalType || option == kBinary || option == kSuppressGoAhead;
}

void Put(std::string& out, uint8_t verb, uint8_t option) {
  out += static_cast<char>(kIac);
  out += static_cast<char>(verb);
  out += static_cast<char>(option);
}

void AskTerminalType(std::string& out) {
  out += static_cast<char>(kIac);
  out += static_cast<char>(kSb);
  out += static_cast<char>(kTerminalType);
  out += static_cast<char>(kTerminalTypeSend);
  out += static_cast<char>(kIac);
  out += static_cast<char>(kSe);
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

CallerCharset CharsetForTerminalType(std::string_view type) {
  std::string upper;
  for (char c : type) upper += Upper(c);
  // Terminals of today's desktops and multiplexers, which all speak UTF-8. A BBS client
  // says ANSI, ANSI-BBS, PC-ANSI, SYNCTERM, NETRUNNER and so on, or nothing at all.
  static constexpr std::string_view kUtf8Terminals[] = {
      "XTERM", "VT1", "VT2", "VT3", "VT4", "VT5", "SCREEN", "TMUX", "RXVT", "URXVT", "LINUX",
      "KONSOLE", "GNOME", "ALACRITTY", "KITTY", "FOOT", "WEZTERM", "ST-", "PUTTY", "MINTTY",
      "ETERM", "CONTOUR", "GHOSTTY"};
  if (upper == "ST") return CallerCharset::kUtf8;
  for (std::string_view prefix : kUtf8Terminals)
    if (StartsWith(upper, prefix)) return CallerCharset::kUtf8;
  return CallerCharset::kCp437;
}

void TelnetSession::Start(std::string& replies) {
  for (uint8_t option : {kEcho, kSuppressGoAhead, kBinary}) {
    us_[option] = State::kWantYes;
    Put(replies, kWill, option);
  }
  for (uint8_t option : {kBinary, kWindowSize, kTerminalType}) {
    him_[option] = State::kWantYes;
    Put(replies, kDo, option);
  }
}

bool TelnetSession::Settled() const {
  const State size = him_[kWindowSize], type = him_[kTerminalType];
  const bool size_known = size == State::kNo || (size == State::kYes && size_reports_ > 0);
  const bool type_known = type == State::kNo || (type == State::kYes && type_answered_);
  return size_known && type_known;
}

void TelnetSession::Receive(std::string_view bytes, std::string& data, std::string& replies) {
  for (const char c : bytes) {
    const uint8_t byte = static_cast<uint8_t>(c);
    switch (parse_) {
      case Parse::kData:
        if (byte == kIac) parse_ = Parse::kIac;
        else Data(byte, data);
        break;
      case Parse::kIac:
        parse_ = Parse::kData;
        if (byte >= kWill && byte <= kDont) {
          verb_ = byte;
          parse_ = Parse::kOption;
        } else if (byte == kSb) {
          sub_.clear();
          sub_overflow_ = false;
          parse_ = Parse::kSub;
        } else {
          IacByte(byte, data);
        }
        break;
      case Parse::kOption:
        parse_ = Parse::kData;
        Command(verb_, byte, replies);
        break;
      case Parse::kSub:
        if (byte == kIac) {
          parse_ = Parse::kSubIac;
        } else if (sub_.size() < kMaxSubnegotiation) {
          sub_ += c;
        } else {
          sub_overflow_ = true;
        }
        break;
      case Parse::kSubIac:
        if (byte == kSe) {
          parse_ = Parse::kData;
          if (!sub_overflow_) Subnegotiation();
        } else if (byte == kIac) {
          parse_ = Parse::kSub;
          if (sub_.size() < kMaxSubnegotiation) sub_ += c;
          else sub_overflow_ = true;
        } else {
          // A command inside a subnegotiation: the caller never ended it. It is dropped,
          // and the command is taken as a command.
          parse_ = Parse::kIac;
          Receive(std::string_view(&c, 1), data, replies);
        }
        break;
    }
  }
}

// One data byte: a CR is the Enter key whatever follows it; a LF or NUL right after it
// belongs to it (CR LF from a client in ASCII mode, CR NUL from one in NVT mode).
void TelnetSession::Data(uint8_t byte, std::string& data) {
  if (after_cr_ && (byte == '\n' || byte == '\0')) {
    after_cr_ = false;
    return;
  }
  after_cr_ = byte == '\r';
  data += static_cast<char>(byte);
}

// IAC and one more byte that is not an option command: IAC IAC is a data FFh; every
// other command (NOP, DM, BRK, IP, AO, AYT, EC, EL, GA, a stray SE) carries nothing for
// the program.
void TelnetSession::IacByte(uint8_t byte, std::string& data) {
  if (byte == kIac) {
    after_cr_ = false;
    data += static_cast<char>(byte);
  }
}

void TelnetSession::Command(uint8_t verb, uint8_t option, std::string& replies) {
  if (passive_) return;  // the board's negotiation, not ours
  switch (verb) {
    case kWill:  // the caller will, or offers to
      switch (him_[option]) {
        case State::kNo:
          if (HisToAccept(option)) {
            him_[option] = State::kYes;
            Put(replies, kDo, option);
            if (option == kTerminalType) AskTerminalType(replies);
          } else {
            Put(replies, kDont, option);
          }
          break;
        case State::kWantYes:
          him_[option] = State::kYes;
          if (option == kTerminalType) AskTerminalType(replies);
          break;
        case State::kWantNo:
          him_[option] = State::kNo;
          break;
        case State::kYes:
          break;
      }
      break;
    case kWont:
      if (him_[option] == State::kYes) Put(replies, kDont, option);
      him_[option] = State::kNo;
      break;
    case kDo:  // the caller asks us to
      switch (us_[option]) {
        case State::kNo:
          if (OursToOffer(option)) {
            us_[option] = State::kYes;
            Put(replies, kWill, option);
          } else {
            Put(replies, kWont, option);
          }
          break;
        case State::kWantYes:
          us_[option] = State::kYes;
          break;
        case State::kWantNo:
          us_[option] = State::kNo;
          break;
        case State::kYes:
          break;
      }
      break;
    case kDont:
      if (us_[option] == State::kYes) Put(replies, kWont, option);
      us_[option] = State::kNo;
      break;
    default:
      break;
  }
}

void TelnetSession::Subnegotiation() {
  if (sub_.empty()) return;
  const uint8_t option = static_cast<uint8_t>(sub_[0]);
  const std::string_view body = std::string_view(sub_).substr(1);
  if (option == kWindowSize && (passive_ || him_[kWindowSize] == State::kYes) && body.size() == 4) {
    const auto word = [&](size_t at) {
      return static_cast<uint8_t>(body[at]) << 8 | static_cast<uint8_t>(body[at + 1]);
    };
    const auto side = [](int value) { return value <= kMaxWindowSide ? value : 0; };
    columns_ = side(word(0));
    rows_ = side(word(2));
    ++size_reports_;
  } else if (option == kTerminalType && him_[kTerminalType] == State::kYes && !body.empty() &&
             static_cast<uint8_t>(body[0]) == kTerminalTypeIs && !type_answered_) {
    type_answered_ = true;
    // A name of letters, digits and a few marks, as RFC 1091 allows; anything else (a
    // control byte, an overlong name) is not a terminal type we can go by.
    std::string type;
    for (const char c : body.substr(1)) {
      const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_' || c == '.' || c == '/' || c == '+';
      if (!allowed || type.size() >= kMaxTerminalType) return;
      type += Upper(c);
    }
    terminal_type_ = type;
  }
}

void TelnetSession::Send(std::string_view data, std::string& out) const {
  const bool binary = binary_out();
  for (const char c : data) {
    out += c;
    if (static_cast<uint8_t>(c) == kIac) out += c;
    else if (c == '\r' && !binary) out += '\0';
  }
}

}  // namespace host
