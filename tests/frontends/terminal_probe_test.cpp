#include "host/terminal/probe.h"

#include <gtest/gtest.h>

namespace {

using host::ColourDepth;

// What terminals answer the start's queries, and the colours drawn with then.
TEST(TerminalProbe, AnswersRaiseTheColoursToWhatTheTerminalHas) {
  constexpr const char* kAttributes = "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";
  struct Case {
    const char* what;
    std::string replies;
    ColourDepth claimed, drawn;
    bool keyboard_protocol;
  };
  const Case cases[] = {
      {"xterm: palette entry 255, no XTGETTCAP", std::string("\x1b]4;255;rgb:eeee/eeee/eeee\x1b\\") + kAttributes,
       ColourDepth::k16, ColourDepth::k256, false},
      {"direct colour by XTGETTCAP RGB, and the kitty protocol",
       std::string("\x1b[?0u\x1bP1+r524742=382F382F38\x1b\\\x1bP1+r636F6C6F7273=323536\x1b\\") + kAttributes,
       ColourDepth::k16, ColourDepth::kTrueColour, true},
      {"colors 256 by XTGETTCAP", std::string("\x1bP0+r524742\x1b\\\x1bP1+r636F6C6F7273=323536\x1b\\") + kAttributes,
       ColourDepth::k16, ColourDepth::k256, false},
      {"colors 16777216", std::string("\x1bP1+r636F6C6F7273=3136373737323136\x1b\\") + kAttributes, ColourDepth::k16,
       ColourDepth::kTrueColour, false},
      {"only the attributes: 16 colours stay", kAttributes, ColourDepth::k16, ColourDepth::k16, false},
      {"no answer at all", "", ColourDepth::k16, ColourDepth::k16, false},
      {"an answer never lowers what is claimed", kAttributes, ColourDepth::k256, ColourDepth::k256, false},
  };
  for (const Case& c : cases) {
    const host::ProbeAnswers answers = host::ReadProbeAnswers(c.replies);
    EXPECT_EQ(answers.complete, c.replies.find(kAttributes) != std::string::npos) << c.what;
    EXPECT_EQ(answers.keyboard_protocol, c.keyboard_protocol) << c.what;
    EXPECT_EQ(host::DepthWithAnswers(c.claimed, answers), c.drawn) << c.what;
  }
}

TEST(TerminalProbe, ColoursAreAskedOnlyWhereMoreCanBeHad) {
  EXPECT_EQ(host::ProbeQueries(false), "\x1b[?u\x1b[c");
  const std::string with_colours = host::ProbeQueries(true);
  EXPECT_NE(with_colours.find("\x1b]4;255;?\x1b\\"), std::string::npos);
  EXPECT_NE(with_colours.find("\x1bP+q524742\x1b\\"), std::string::npos);
  EXPECT_EQ(with_colours.rfind("\x1b[c"), with_colours.size() - 3);  // the attributes last
}

}  // namespace
