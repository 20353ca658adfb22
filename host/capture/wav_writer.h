// A 16-bit PCM WAV file written as it goes; the sizes in its header are filled in
// when it is closed. A file past the 4 GiB a RIFF header can count (about six hours) is
// made an RF64 file then (EBU Tech 3306: the same layout with 64-bit sizes).
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

namespace host {

constexpr size_t kWavHeaderBytes = 80;
// The header of a file of frames frames: RIFF with a JUNK chunk kept free, or RF64 with
// that room taken by the ds64 chunk.
std::array<uint8_t, kWavHeaderBytes> WavHeader(int rate_hz, int channels, int64_t frames);

class WavWriter {
 public:
  WavWriter() = default;
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;
  ~WavWriter() { Close(); }

  bool Open(const std::string& path, int rate_hz, int channels);
  // frames of interleaved samples, channels each.
  bool Write(const int16_t* samples, int frames);
  bool Close();
  bool is_open() const { return file_ != nullptr; }
  int64_t frames_written() const { return frames_; }

 private:
  std::FILE* file_ = nullptr;
  int rate_hz_ = 0;
  int channels_ = 0;
  int64_t frames_ = 0;
  bool ok_ = true;
};

}  // namespace host
