#include "device/cp437.h"

#include <algorithm>
#include <cstdio>

namespace device {

// 00h is shown as a blank (an empty glyph in both fonts).
const std::array<char32_t, 256> kCp437ToUnicode = {
    // 00h-0Fh: control codes as their glyphs
    U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    // 10h-1Fh
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
    // 20h-7Fh: ASCII, 7Fh the house
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'⌂',
    // 80h-AFh: accented letters, currency, punctuation
    U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',
    U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',
    U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»',
    // B0h-DFh: shades, lines and blocks
    U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    // E0h-FFh: Greek and mathematical signs
    U'α', U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',
    U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0',
};

char32_t Cp437ToUnicode(uint8_t code) { return kCp437ToUnicode[code]; }

int UnicodeToCp437(char32_t character) {
  // 7Fh is left out because the table has the house there: U+2302 gives 7Fh, while U+007F falls
  // through to -1.
  if (character >= 0x20 && character < 0x7F) return static_cast<int>(character);
  // Look-alikes typed on today's keyboards that code page 437 writes with one glyph.
  if (character == U'β') return 0xE1;
  // The table has the micro sign U+00B5 at E6h, so the Greek letter U+03BC needs its own case.
  if (character == U'μ') return 0xE6;
  if (character == U'Ω') return 0xEA;
  // Starts at 1 because 00h is a blank too; 0 is thus never a result. A no-break space gives FFh.
  for (int code = 1; code < 256; ++code)
    if (kCp437ToUnicode[static_cast<size_t>(code)] == character && code != 0x20) return code;
  // Control characters end here as well: U+000A is not in the table, whose entry 0Ah is a glyph.
  return -1;
}

size_t Utf8Length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

void AppendUtf8(std::string& out, char32_t c) {
  switch (Utf8Length(c)) {
    case 1:
      out += static_cast<char>(c);
      break;
    case 2:
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
      break;
    // U+2588 gives E2 96 88: the top 4 bits, then two groups of 6.
    case 3:
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
      break;
    default:
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
      break;
  }
}

// Needs pos below text.size(). Every path moves pos on by at least one byte, so a loop over the
// text ends.
char32_t DecodeUtf8(const std::string& text, size_t& pos) {
  // Plain char may be signed; the comparisons and shifts need 0-255.
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(pos);
  int extra = 0;
  char32_t c = 0;
  if (lead < 0x80) { ++pos; return lead; }
  if ((lead & 0xE0) == 0xC0) { extra = 1; c = lead & 0x1F; }
  else if ((lead & 0xF0) == 0xE0) { extra = 2; c = lead & 0x0F; }
  else if ((lead & 0xF8) == 0xF0) { extra = 3; c = lead & 0x07; }
  else { ++pos; return 0xFFFD; }
  // A sequence cut off by the end of the text uses up everything left and gives one U+FFFD.
  if (pos + static_cast<size_t>(extra) >= text.size()) {
    pos = text.size();
    return 0xFFFD;
  }
  for (int i = 1; i <= extra; ++i) {
    const uint8_t b = byte(pos + static_cast<size_t>(i));
    // Stops on the offending byte without consuming it: C3 41 gives U+FFFD, then 'A'.
    if ((b & 0xC0) != 0x80) { pos += static_cast<size_t>(i); return 0xFFFD; }
    // E2 98 BA builds up 2h, 98h, 263Ah.
    c = c << 6 | (b & 0x3F);
  }
  pos += static_cast<size_t>(extra) + 1;
  return c;
}

// Control bytes, bytes that are not UTF-8 and C1 controls are escaped (and a backslash, with
// escape_backslash, so that an escape in the text cannot be told from one made here): no
// byte acts on the terminal, and a NUL does not cut the message.
std::string Escaped(const std::string& token, bool escape_backslash) {
  std::string shown;
  for (size_t i = 0; i < token.size();) {
    const uint8_t byte = static_cast<uint8_t>(token[i]);
    size_t next = i;
    const char32_t character = byte >= 0x80 ? device::DecodeUtf8(token, next) : byte;
    const bool plain = byte >= 0x80 ? character != 0xFFFD && character >= 0xA0 && next > i
                                    : byte >= 0x20 && byte != 0x7F && (byte != '\\' || !escape_backslash);
    if (plain) {
      const size_t length = byte >= 0x80 ? next - i : 1;
      shown.append(token, i, length);
      i += length;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      shown += escaped;
      ++i;
    }
  }
  return shown;
}

}  // namespace device
