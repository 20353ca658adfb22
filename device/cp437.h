// Code page 437 <-> Unicode: the one table shared by the text dumps, the terminal
// front end, the key scripts and kovread. Codes 01h-1Fh and 7Fh map to their
// graphical glyphs (01h U+263A, ...), as the screen shows them.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace device {

extern const std::array<char32_t, 256> kCp437ToUnicode;

// Unicode for a code as the screen shows it; 00h as a blank.
char32_t Cp437ToUnicode(uint8_t code);
// The code page 437 code of a character, -1 when it has none. ASCII maps to itself,
// the graphical glyphs back to their codes.
int UnicodeToCp437(char32_t character);

// The bytes a character takes in UTF-8.
size_t Utf8Length(char32_t character);
void AppendUtf8(std::string& out, char32_t character);
// Decodes one UTF-8 character from text at pos, advancing pos; U+FFFD for bad bytes.
char32_t DecodeUtf8(const std::string& text, size_t& pos);
// Text that a terminal shows and nothing more: control bytes, C1 controls and bytes that
// are not UTF-8 as \xNN, and a backslash too where escape_backslash asks.
std::string Escaped(const std::string& text, bool escape_backslash);

}  // namespace device
