#include "device/speaker.h"

#include <algorithm>

#include "device/machine.h"

namespace device::speaker {

namespace {

// The speaker's loudness beside the card's music: a square wave at about a sixth of full
// scale, as plain as the cone of a PC speaker and no louder than the tunes' peaks.
constexpr int kAmplitude = 5000;

}  // namespace

void Sound(Ticks start, Ticks duration, uint16_t divisor) {
  Speaker& speaker = pc.speaker;
  if (speaker.count == Speaker::kKept) {
    std::copy(speaker.tones.begin() + 1, speaker.tones.end(), speaker.tones.begin());
    --speaker.count;
  }
  // A tone that starts cuts the one before it short, as reprogramming channel 2 does.
  if (speaker.count > 0) {
    SpeakerTone& last = speaker.tones[speaker.count - 1];
    last.end = std::min(last.end, start);
  }
  speaker.tones[speaker.count++] = {start, start + duration, divisor};
}

void MixInto(int16_t* out, int frames, Ticks first, int rate_hz) {
  const Speaker& speaker = pc.speaker;
  if (speaker.count == 0 || frames <= 0) return;
  const Ticks last = first + static_cast<Ticks>(static_cast<__int128>(frames) * kDotHz / rate_hz);
  for (size_t k = 0; k < speaker.count; ++k) {
    const SpeakerTone& tone = speaker.tones[k];
    if (tone.end <= first || tone.start >= last || tone.divisor == 0) continue;
    for (int i = 0; i < frames; ++i) {
      const Ticks t = first + static_cast<Ticks>(static_cast<__int128>(i) * kDotHz / rate_hz);
      if (t < tone.start || t >= tone.end) continue;
      // Channel 2 in mode 3: high for the first half of each period, low for the second.
      const int64_t pit_clocks = static_cast<int64_t>(static_cast<__int128>(t - tone.start) * kPitHz / kDotHz);
      const int level = pit_clocks % tone.divisor < tone.divisor / 2 ? kAmplitude : -kAmplitude;
      for (int channel = 0; channel < 2; ++channel) {
        int16_t& sample = out[static_cast<size_t>(i) * 2 + static_cast<size_t>(channel)];
        sample = static_cast<int16_t>(std::clamp(sample + level, -32768, 32767));
      }
    }
  }
}

}  // namespace device::speaker
