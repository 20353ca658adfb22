// The music to the default audio device (SDL): the machine's thread renders the OPL
// writes up to its present time and queues the samples, so every write lands on its
// own sample. A cushion of queued sound absorbs the host's scheduling; the pacer is
// held back when the device plays slower than the wall clock runs.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "device/clock.h"

namespace host {

class AudioOutput {
 public:
  ~AudioOutput() { Close(); }
  // Opens the default device (SDL's audio subsystem is started if need be); false with
  // the reason when there is none.
  bool Open(device::Ticks now, std::string& error);
  void Close();
  bool is_open() const { return device_ != 0; }
  // Renders up to machine time now and queues it. Returns how many microseconds to hold
  // the machine back: positive when the device plays slower than the wall clock runs,
  // negative (run ahead) when it plays faster, 0 when the cushion is as it should be.
  int64_t Feed(device::Ticks now);

 private:
  uint32_t device_ = 0;
  int rate_hz_ = 0;
  size_t cushion_frames_ = 0;
  int64_t underruns_ = 0;  // times the device ran dry; said once at the close
  std::vector<int16_t> samples_;
};

}  // namespace host
