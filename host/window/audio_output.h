// The music to the default audio device (SDL): the machine's thread renders the OPL
// writes up to its present time and queues the samples, so every write lands on its
// own sample. A cushion of queued sound absorbs the host's scheduling; the pacer is
// held back when the device plays slower than the wall clock runs.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "device/clock.h"
#include "host/core/sound_output.h"

namespace host {

class AudioOutput final : public SoundOutput {
 public:
  ~AudioOutput() override { Close(); }
  // Opens the default device (SDL's audio subsystem is started if need be); false with
  // the reason when there is none.
  bool Open(device::Ticks now, std::string& error) override;
  void Close() override;
  bool is_open() const { return device_ != 0; }
  int64_t Feed(device::Ticks now) override;

 private:
  uint32_t device_ = 0;
  int rate_hz_ = 0;
  size_t cushion_frames_ = 0;
  int64_t underruns_ = 0;  // times the device ran dry; said once at the close
  std::vector<int16_t> samples_;
};

}  // namespace host
