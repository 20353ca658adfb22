#include "host/capture/wav_writer.h"

#include "host/capture/output_file.h"

#include <algorithm>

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
void Put64(uint8_t* p, uint64_t v) {
  Put32(p, static_cast<uint32_t>(v));
  Put32(p + 4, static_cast<uint32_t>(v >> 32));
}
void PutId(uint8_t* p, const char* id) { std::copy(id, id + 4, p); }

}  // namespace

std::array<uint8_t, kWavHeaderBytes> WavHeader(int rate_hz, int channels, int64_t frames) {
  std::array<uint8_t, kWavHeaderBytes> h{};
  const uint32_t block = static_cast<uint32_t>(channels) * 2;
  const uint64_t data = static_cast<uint64_t>(frames) * block;
  const uint64_t riff = kWavHeaderBytes - 8 + data;
  const bool rf64 = riff > 0xFFFFFFFFu;
  PutId(&h[0], rf64 ? "RF64" : "RIFF");
  Put32(&h[4], rf64 ? 0xFFFFFFFFu : static_cast<uint32_t>(riff));
  PutId(&h[8], "WAVE");
  // 28 bytes kept for the 64-bit sizes: a JUNK chunk that readers pass over, which becomes
  // the ds64 chunk (riff size, data size, sample count, an empty table) when they are needed.
  PutId(&h[12], rf64 ? "ds64" : "JUNK");
  Put32(&h[16], 28);
  if (rf64) {
    Put64(&h[20], riff);
    Put64(&h[28], data);
    Put64(&h[36], static_cast<uint64_t>(frames));
  }
  PutId(&h[48], "fmt ");
  Put32(&h[52], 16);
  Put16(&h[56], 1);  // PCM
  Put16(&h[58], static_cast<uint32_t>(channels));
  Put32(&h[60], static_cast<uint32_t>(rate_hz));
  Put32(&h[64], static_cast<uint32_t>(rate_hz) * block);
  Put16(&h[68], block);
  Put16(&h[70], 16);
  PutId(&h[72], "data");
  Put32(&h[76], rf64 ? 0xFFFFFFFFu : static_cast<uint32_t>(data));
  return h;
}

bool WavWriter::Open(const std::string& path, int rate_hz, int channels) {
  Close();
  file_ = OpenOutputFile(path);
  if (!file_) return false;
  rate_hz_ = rate_hz;
  channels_ = channels;
  frames_ = 0;
  const auto header = WavHeader(rate_hz_, channels_, 0);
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
  const auto header = WavHeader(rate_hz_, channels_, frames_);
  ok_ = ok_ && std::fseek(file_, 0, SEEK_SET) == 0 && std::fwrite(header.data(), 1, header.size(), file_) == header.size();
  ok_ = (std::fclose(file_) == 0) && ok_;
  file_ = nullptr;
  return ok_;
}

}  // namespace host
