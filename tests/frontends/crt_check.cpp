// Holds a picture of the window or the page to what it must show, for the tests that drive
// them (tests/frontends/window_run.sh, tests/web/crt_page_test.mjs):
//   crt_check crt PICTURE FRAME...     the CRT look as shown, against CrtReference
//   crt_check sharp PICTURE FRAME...   the sharp look as shown, against the sharp scaler
// PICTURE is the image as shown (PNG, an xwd window dump, or binary PPM); the FRAMEs are
// exact 720 x 400 frames (PNG) of the same screen: the first and others taken around it,
// and more of the screen from elsewhere (a headless run's). The menu moves (the ticker,
// the level meters, whose peaks come and go), so only pixels whose dots near by are the
// same in every frame are held to it. Exit code 0 when it holds, 1 with the reason when not.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/pixels/window_scaler.h"
#include "tests/frontends/crt_reference.h"
#include "tests/support/png_reader.h"

namespace {

struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0xFFRRGGBB
};

uint32_t BigEndian(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(b[at] << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3]);
}

// xwd's dump of a 24-bit TrueColor window: 32-bit pixels in the file's byte order.
Picture FromXwd(const std::vector<uint8_t>& b) {
  Picture p;
  const uint32_t header = BigEndian(b, 0), lsb_first = BigEndian(b, 28) == 0, bits = BigEndian(b, 44);
  const uint32_t row_bytes = BigEndian(b, 48), colours = BigEndian(b, 76);
  p.width = static_cast<int>(BigEndian(b, 16));
  p.height = static_cast<int>(BigEndian(b, 20));
  if (bits != 32) return {};
  const size_t data = header + colours * 12;
  if (b.size() < data + static_cast<size_t>(row_bytes) * p.height) return {};
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const uint8_t* q = &b[data + static_cast<size_t>(y) * row_bytes + static_cast<size_t>(x) * 4];
      const uint32_t value = lsb_first ? (q[0] | q[1] << 8 | q[2] << 16) : (q[3] | q[2] << 8 | q[1] << 16);
      p.pixels.push_back(0xFF000000u | value);
    }
  return p;
}

// P6 with a maximum of 255.
Picture FromPpm(const std::vector<uint8_t>& b) {
  Picture p;
  size_t at = 2;
  int numbers[3] = {};
  for (int& number : numbers) {
    while (at < b.size() && std::isspace(b[at])) ++at;
    while (at < b.size() && std::isdigit(b[at])) number = number * 10 + (b[at++] - '0');
  }
  ++at;
  p.width = numbers[0];
  p.height = numbers[1];
  if (numbers[2] != 255 || b.size() < at + static_cast<size_t>(p.width) * p.height * 3) return {};
  for (size_t i = 0; i < static_cast<size_t>(p.width) * p.height; ++i, at += 3)
    p.pixels.push_back(0xFF000000u | b[at] << 16 | b[at + 1] << 8 | b[at + 2]);
  return p;
}

Picture Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (b.size() > 8 && b[0] == 0x89 && b[1] == 'P') {
    const testing_support::DecodedPng png = testing_support::DecodePng(b);
    return {png.width, png.height, png.pixels};
  }
  if (b.size() > 2 && b[0] == 'P' && b[1] == '6') return FromPpm(b);
  if (b.size() > 100 && BigEndian(b, 4) == 7) return FromXwd(b);
  return {};
}

int Channel(uint32_t pixel, int c) { return static_cast<int>((pixel >> (16 - 8 * c)) & 0xFF); }

// Per dot of the frame: whether any dot within reach (dots across, lines down) differs
// between the frames, from a table of sums of the differing ones.
class Moving {
 public:
  Moving(const std::vector<Picture>& frames, int reach_across, int reach_down)
      : across_(reach_across), down_(reach_down), sums_((host::kScreenWidth + 1) * (host::kScreenHeight + 1)) {
    for (int y = 0; y < host::kScreenHeight; ++y)
      for (int x = 0; x < host::kScreenWidth; ++x) {
        const size_t i = static_cast<size_t>(y) * host::kScreenWidth + static_cast<size_t>(x);
        const bool moves = std::any_of(frames.begin(), frames.end(),
                                       [&](const Picture& frame) { return frame.pixels[i] != frames[0].pixels[i]; });
        Sum(x + 1, y + 1) = Sum(x, y + 1) + Sum(x + 1, y) - Sum(x, y) + moves;
      }
  }
  bool Near(int x, int y) const {
    const int x0 = std::clamp(x - across_, 0, host::kScreenWidth), x1 = std::clamp(x + across_ + 1, 0, host::kScreenWidth);
    const int y0 = std::clamp(y - down_, 0, host::kScreenHeight), y1 = std::clamp(y + down_ + 1, 0, host::kScreenHeight);
    return Sum(x1, y1) - Sum(x0, y1) - Sum(x1, y0) + Sum(x0, y0) > 0;
  }

 private:
  int& Sum(int x, int y) { return sums_[static_cast<size_t>(y) * (host::kScreenWidth + 1) + static_cast<size_t>(x)]; }
  int Sum(int x, int y) const {
    return sums_[static_cast<size_t>(y) * (host::kScreenWidth + 1) + static_cast<size_t>(x)];
  }
  int across_, down_;
  std::vector<int> sums_;
};

struct Comparison {
  double mean_error = 0;  // per channel, in levels of 255, over the pixels compared
  double compared = 0;    // the share of the picture's pixels compared
  int differing = 0;      // pixels with any channel off
};

Comparison Compare(const Picture& shown, const std::vector<uint32_t>& expected, const Moving& moving) {
  Comparison result;
  long pixels = 0;
  double error = 0;
  for (int y = 0; y < shown.height; ++y)
    for (int x = 0; x < shown.width; ++x) {
      if (moving.Near(x * host::kScreenWidth / shown.width, y * host::kScreenHeight / shown.height)) continue;
      const size_t i = static_cast<size_t>(y) * static_cast<size_t>(shown.width) + static_cast<size_t>(x);
      ++pixels;
      result.differing += shown.pixels[i] != expected[i];
      for (int c = 0; c < 3; ++c) error += std::abs(Channel(shown.pixels[i], c) - Channel(expected[i], c));
    }
  result.mean_error = pixels ? error / (3.0 * pixels) : 0;
  result.compared = static_cast<double>(pixels) / (static_cast<double>(shown.width) * shown.height);
  return result;
}

// The strength of each frequency in the rows' brightness (the mean of each row), k cycles
// over the picture's height, for k up to half the height; the lines' is 400 (or, on fewer
// than 800 rows, its alias: the height less 400).
std::vector<double> RowSpectrum(const Picture& picture) {
  std::vector<double> rows(static_cast<size_t>(picture.height));
  for (int y = 0; y < picture.height; ++y) {
    double sum = 0;
    for (int x = 0; x < picture.width; ++x)
      for (int c = 0; c < 3; ++c) sum += Channel(picture.pixels[static_cast<size_t>(y) * picture.width + x], c);
    rows[static_cast<size_t>(y)] = sum / (3.0 * picture.width);
  }
  std::vector<double> spectrum(static_cast<size_t>(picture.height / 2 + 1));
  for (size_t k = 0; k < spectrum.size(); ++k) {
    std::complex<double> sum;
    for (size_t y = 0; y < rows.size(); ++y)
      sum += rows[y] * std::polar(1.0, -2.0 * M_PI * static_cast<double>(k * y) / static_cast<double>(rows.size()));
    spectrum[k] = std::abs(sum) / static_cast<double>(rows.size());
  }
  return spectrum;
}

int Fail(const std::string& why) {
  std::fprintf(stderr, "crt_check: %s\n", why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) return Fail("usage: crt_check crt|sharp PICTURE FRAME FRAME...");
  const std::string kind = argv[1];
  const Picture shown = Load(argv[2]);
  if (shown.pixels.empty()) return Fail(std::string("cannot read ") + argv[2]);
  std::vector<Picture> frames;
  for (int i = 3; i < argc; ++i) {
    frames.push_back(Load(argv[i]));
    if (frames.back().width != host::kScreenWidth || frames.back().height != host::kScreenHeight)
      return Fail(std::string(argv[i]) + " is not a 720 x 400 frame");
  }
  const std::vector<uint32_t>& frame = frames[0].pixels;
  char figures[160];
  if (kind == "sharp") {
    host::Scaler scaler;
    scaler.Configure({0, 0, shown.width, shown.height}, host::Scaling::kSharp);
    std::vector<uint32_t> expected(shown.pixels.size(), 0xFF000000u);
    scaler.Draw(frame, host::ImageArea{}, expected.data(), shown.width);
    const Comparison c = Compare(shown, expected, Moving(frames, 1, 1));
    std::snprintf(figures, sizeof figures, "%dx%d sharp: %d of the pixels compared (%.0f %%) differ", shown.width,
                  shown.height, c.differing, 100 * c.compared);
    std::printf("%s\n", figures);
    if (c.compared < 0.5) return Fail(std::string("too little of the picture stood still: ") + figures);
    return c.differing == 0 ? 0 : Fail(figures);
  }
  if (kind != "crt") return Fail("crt or sharp, not " + kind);
  // The look reaches 1 dot across and 1 line down; its haze, 16 of each.
  const Comparison c = Compare(shown, testing_support::CrtReference(frame, shown.width, shown.height),
                               Moving(frames, 16, 16));
  const std::vector<double> spectrum = RowSpectrum(shown);
  const int lines = 400 % shown.height <= shown.height / 2 ? 400 % shown.height : shown.height - 400 % shown.height;
  // The text's rows of 16 lines have their own frequencies, 25 and its multiples, 400 among
  // them; the lines must stand out of the frequencies around theirs. How bright the lines
  // are follows the picture, which spreads theirs over the two next to it on each side.
  double strongest_other = 0;
  for (int k = std::max(lines - 50, 1); k <= std::min(lines + 50, static_cast<int>(spectrum.size()) - 1); ++k)
    if (std::abs(k - lines) > 2) strongest_other = std::max(strongest_other, spectrum[static_cast<size_t>(k)]);
  const double line_ratio = spectrum[static_cast<size_t>(lines)] / strongest_other;
  std::snprintf(figures, sizeof figures,
                "%dx%d CRT: mean error %.2f levels over %.0f %% of the picture; in the rows, the 400 lines' "
                "frequency %.1f x any other near it",
                shown.width, shown.height, c.mean_error, 100 * c.compared, line_ratio);
  std::printf("%s\n", figures);
  if (c.compared < 0.5) return Fail(std::string("too little of the picture stood still: ") + figures);
  if (c.mean_error > 0.5) return Fail(std::string("not the look's formula: ") + figures);
  if (line_ratio < 2.0) return Fail(std::string("the 400 lines do not show in the rows: ") + figures);
  return 0;
}
