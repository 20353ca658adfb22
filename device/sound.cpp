#include "device/sound.h"

#include "device/speaker.h"

namespace device::sound {

namespace {

struct Sink {
  bool open = false;
  int rate_hz = adlib::kRateHz;
  Ticks start = 0;
  int64_t frames = 0;  // rendered since Open
};

Sink sink;

}  // namespace

void Open(int rate_hz, Ticks start) {
  sink = {true, rate_hz, start, 0};
  adlib::Open(rate_hz, start);
}

void Close() {
  sink.open = false;
  adlib::Close();
}

void Render(int16_t* out, int frames) {
  adlib::Render(out, frames);
  if (!sink.open) return;
  const Ticks first = sink.start + static_cast<Ticks>(static_cast<__int128>(sink.frames) * kDotHz / sink.rate_hz);
  speaker::MixInto(out, frames, first, sink.rate_hz);
  sink.frames += frames;
}

int64_t FramesUntil(Ticks t) { return adlib::FramesUntil(t); }

}  // namespace device::sound
