// The text conversions in-process: every code page 437 code comes out printable.
#include <gtest/gtest.h>

#include "device/cp437.h"
#include "kovread/record_text.h"

namespace {

// Decodes UTF-8 written by the conversion (it writes only well-formed sequences).
std::u32string Decode(const std::string& text) {
  std::u32string out;
  for (size_t pos = 0; pos < text.size();) out += device::DecodeUtf8(text, pos);
  return out;
}

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

TEST(Cp437Output, EveryCodeIsOneControlFreeCharacter) {
  for (int code = 0; code < 256; ++code) {
    std::string out;
    const auto byte = static_cast<uint8_t>(code);
    kovread::AppendCp437(out, &byte, 1);
    const std::u32string decoded = Decode(out);
    ASSERT_EQ(decoded.size(), 1u) << code;
    EXPECT_FALSE(IsControl(decoded[0])) << "code " << code;
    EXPECT_NE(decoded[0], U'\uFFFD') << code;
    // Text and the program's screen agree: glyphs come back to their codes (00h is a blank).
    if (code != 0) {
      EXPECT_EQ(device::UnicodeToCp437(decoded[0]), code);
    }
  }
}

TEST(PrintableName, KeepsUtf8AndDefusesControls) {
  const struct {
    std::string name, shown;
  } cases[] = {
      {"joe.kov", "joe.kov"},
      {"APPLY1.KOV", "APPLY1.KOV"},
      {"Ren\xC3\xA9.kov", "Ren\xC3\xA9.kov"},            // UTF-8 stays
      {"a\x1B[2Jb", "a\xE2\x86\x90[2Jb"},                 // ESC as ←
      {"tab\tnl\n", "tab\xE2\x97\x8Bnl\xE2\x97\x99"},     // as ○ and ◙
      {"latin1 \xE9", "latin1 \xEF\xBF\xBD"},             // not UTF-8: U+FFFD
      {"c1 \xC2\x9B", "c1 \xEF\xBF\xBD"},                 // a C1 control (CSI)
  };
  for (const auto& c : cases) EXPECT_EQ(kovread::PrintableName(c.name), c.shown) << c.name;
}

TEST(FieldBytes, CutsTextsAndEmptiesZeroAnswers) {
  form::ApplicationRecord record{};
  record.Handle.length = 200;
  record.Handle.chars.fill('h');
  record.IsSysop = 0;
  record.InGroup = 'y';
  const auto field = [](std::string_view name) {
    for (const form::FieldInfo& info : form::kApplicationFields)
      if (info.name == name) return info;
    throw std::invalid_argument(std::string(name));
  };
  EXPECT_EQ(kovread::FieldBytes(record, field("Handle")), std::string(25, 'h'));
  EXPECT_EQ(kovread::FieldBytes(record, field("Affils")), "");
  EXPECT_EQ(kovread::FieldBytes(record, field("IsSysop")), "");
  EXPECT_EQ(kovread::FieldBytes(record, field("InGroup")), "y");
}

}  // namespace
