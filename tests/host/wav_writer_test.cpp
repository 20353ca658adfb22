// The WAV writer's header: a RIFF file with room kept for 64-bit sizes, which becomes an
// RF64 file when the sound passes the 4 GiB a RIFF header can count (about six hours).
#include "host/capture/wav_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/run_headless.h"

namespace {

uint64_t Read(const std::array<uint8_t, host::kWavHeaderBytes>& h, size_t at, int bytes) {
  uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | h[at + static_cast<size_t>(i)];
  return value;
}

std::string Id(const std::array<uint8_t, host::kWavHeaderBytes>& h, size_t at) {
  return std::string(h.begin() + static_cast<long>(at), h.begin() + static_cast<long>(at) + 4);
}

TEST(WavWriter, SizesPastFourGibibytesTakeTheRf64Form) {
  constexpr int64_t kLastRiffFrames = (0xFFFFFFFFll - 72) / 4;  // stereo, 16 bits
  struct Case {
    int64_t frames;
    const char* form;
    const char* reserved;
  };
  const Case cases[] = {{0, "RIFF", "JUNK"}, {kLastRiffFrames, "RIFF", "JUNK"}, {kLastRiffFrames + 1, "RF64", "ds64"},
                        {6ll * 3600 * 49716 * 2, "RF64", "ds64"}};
  for (const Case& c : cases) {
    const auto h = host::WavHeader(49716, 2, c.frames);
    const uint64_t data = static_cast<uint64_t>(c.frames) * 4;
    EXPECT_EQ(Id(h, 0), c.form) << c.frames;
    EXPECT_EQ(Id(h, 12), c.reserved) << c.frames;
    EXPECT_EQ(Read(h, 16, 4), 28u);
    EXPECT_EQ(Id(h, 48), "fmt ");
    EXPECT_EQ(Read(h, 60, 4), 49716u);
    EXPECT_EQ(Id(h, 72), "data");
    if (std::string(c.form) == "RIFF") {
      EXPECT_EQ(Read(h, 4, 4), 72 + data) << c.frames;
      EXPECT_EQ(Read(h, 76, 4), data) << c.frames;
    } else {
      EXPECT_EQ(Read(h, 4, 4), 0xFFFFFFFFu);
      EXPECT_EQ(Read(h, 76, 4), 0xFFFFFFFFu);
      EXPECT_EQ(Read(h, 20, 8), 72 + data) << c.frames;
      EXPECT_EQ(Read(h, 28, 8), data) << c.frames;
      EXPECT_EQ(Read(h, 36, 8), static_cast<uint64_t>(c.frames)) << c.frames;
    }
  }
}

// A file as written is one that another program reads as it was meant.
TEST(WavWriter, SoxReadsWhatIsWritten) {
  if (std::system("command -v sox >/dev/null 2>&1") != 0) GTEST_SKIP() << "no sox here";
  const std::string path = testing_support::MakeTempDirectory("wav") + "/tone.wav";
  host::WavWriter writer;
  ASSERT_TRUE(writer.Open(path, 48000, 2));
  std::vector<int16_t> samples(2 * 4800);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>((i / 2) % 100 < 50 ? 8000 : -8000);
  ASSERT_TRUE(writer.Write(samples.data(), 4800));
  ASSERT_TRUE(writer.Close());
  std::FILE* info = popen(("for f in -r -c -s; do sox --i $f " + path + "; done 2>&1").c_str(), "r");
  char text[256] = {};
  const size_t n = std::fread(text, 1, sizeof text - 1, info);
  pclose(info);
  EXPECT_EQ(std::string(text, n), "48000\n2\n4800\n");
}

}  // namespace
