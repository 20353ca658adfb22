// Where a real-time front end sends the machine's sound: an audio device that plays it
// while the machine follows the device's clock. The terminal is handed one by whoever
// starts it (the window's SDL device), so it knows no audio library.
#pragma once
#include <cstdint>
#include <string>

#include "device/clock.h"

namespace host {

class SoundOutput {
 public:
  virtual ~SoundOutput() = default;
  // Opens the device; false with the reason when there is none.
  virtual bool Open(device::Ticks now, std::string& error) = 0;
  virtual void Close() = 0;
  // Renders up to machine time now and queues it. Returns how many microseconds to hold
  // the machine back: positive when the device plays slower than the wall clock runs,
  // negative (run ahead) when it plays faster, 0 when the cushion is as it should be.
  // Nothing (0) while closed.
  virtual int64_t Feed(device::Ticks now) = 0;
};

}  // namespace host
