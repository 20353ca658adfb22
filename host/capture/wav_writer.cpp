#include "host/capture/wav_writer.h"

#include <algorithm>
#include <array>

namespace host {

namespace {

void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  Put16(p, v & 0xFFFF);
  Put16(p + 2, v >> 16);
}

// RIFF header of a PCM file: "RIFF" size "WAVE", a 16-byte "fmt " chunk, "data" size.
std::array<uint8_t, 44> Header(int rate_hz, int channels, int64_t frames) {
  std::array<uint8_t, 44> h = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                               1,   0,   0,   0,   0, 0, 0, 0, 0,   0,   0,   0,   0,   0,   0,   0,   'd', 'a', 't', 'a'};
  const uint32_t block = static_cast<uint32_t>(channels) * 2;
  const uint32_t data = static_cast<uint32_t>(frames * block);
  Put32(&h[4], 36 + data);
  Put16(&h[22], static_cast<uint32_t>(channels));
  Put32(&h[24], static_cast<uint32_t>(rate_hz));
  Put32(&h[28], static_cast<uint32_t>(rate_hz) * block);
  Put16(&h[32], block);
  Put16(&h[34], 16);
  Put32(&h[40], data);
  return h;
}

}  // namespace

bool WavWriter::Open(const std::string& path, int rate_hz, int channels) {
  Close();
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) return false;
  rate_hz_ = rate_hz;
  channels_ = channels;
  frames_ = 0;
  const auto header = Header(rate_hz_, channels_, 0);
  ok_ = std::fwrite(header.data(), 1, header.size(), file_) == header.size();
  return ok_;
}

bool WavWriter::Write(const int16_t* samples, int frames) {
  if (!file_ || frames <= 0) return ok_;
  const size_t count = static_cast<size_t>(frames) * static_cast<size_t>(channels_);
  std::array<uint8_t, 4096> bytes;
  for (size_t done = 0; done < count;) {
    const size_t n = std::min(count - done, bytes.size() / 2);
    for (size_t i = 0; i < n; ++i) Put16(&bytes[i * 2], static_cast<uint16_t>(samples[done + i]));
    ok_ = ok_ && std::fwrite(bytes.data(), 1, n * 2, file_) == n * 2;
    done += n;
  }
  frames_ += frames;
  return ok_;
}

bool WavWriter::Close() {
  if (!file_) return ok_;
  const auto header = Header(rate_hz_, channels_, frames_);
  ok_ = ok_ && std::fseek(file_, 0, SEEK_SET) == 0 && std::fwrite(header.data(), 1, header.size(), file_) == header.size();
  ok_ = (std::fclose(file_) == 0) && ok_;
  file_ = nullptr;
  return ok_;
}

}  // namespace host
