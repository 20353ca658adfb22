// The AdLib card's sound: the stamped register writes and their synthesis by one of
// AdPlug's OPL emulators, each write applied at the sample its time falls on.
#include <adplug/emuopl.h>
#include <adplug/kemuopl.h>
#include <adplug/nemuopl.h>
#include <adplug/wemuopl.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "device/adlib.h"
#include "device/machine.h"

namespace device::adlib {

namespace {

constexpr std::array<EmulatorInfo, 4> kEmulators = {{
    {"nuked", "Nuked OPL3, cycle-accurate (default)"},
    {"woody", "Woody's OPL, from DOSBox, fast"},
    {"ken", "Ken Silverman's AdLib emulator, cheapest"},
    {"satoh", "Tatsuyuki Satoh's fmopl (MAME), one OPL2"},
}};

// Each emulator's loudness brought to Nuked's (the RMS of a minute of the menu tune within
// 0.2 dB, measured on the WAV): Woody's is Nuked's already; Ken's plays 5.9 dB louder and is
// turned down at its output; Satoh's plays 7.6 dB louder and clips in its own output stage,
// so its carriers are turned down at the chip instead, by total-level steps of 0.75 dB.
struct Loudness {
  int carrier_steps;   // added to each sounding operator's total level
  double output_gain;  // on the samples
};
constexpr std::array<Loudness, 4> kLoudness = {{{0, 1.0}, {0, 1.0}, {0, 0.508}, {9, 1.0}}};

struct Stamp {
  Ticks time;
  int reg;  // -1: reset
  uint8_t value;
};

// While open: the emulator, the writes not yet rendered, and where rendering stands.
struct Sound {
  std::unique_ptr<Copl> emulator;
  size_t emulator_index = 0;
  std::array<uint8_t, 256> applied = {};  // the emulator's registers, for a switch
  int rate_hz = kRateHz;
  Ticks start = 0;
  int64_t frames = 0;
  std::vector<Stamp> pending;
};

// Frames the emulator renders at a time, into room for what any of them writes for that
// many stereo frames (each writes every sample it is asked for).
constexpr int kChunkFrames = 256;
std::array<int16_t, kChunkFrames * 4> scratch = {};

Sound sound;
size_t selected = 0;

std::unique_ptr<Copl> MakeEmulator(size_t index, int rate_hz) {
  switch (index) {
    case 1: return std::make_unique<CWemuopl>(rate_hz, true, true);
    case 2: return std::make_unique<CKemuopl>(rate_hz, true, true);
    case 3: {
      auto opl = std::make_unique<CEmuopl>(rate_hz, true, true);
      opl->settype(Copl::TYPE_OPL2);  // it would make two chips otherwise
      return opl;
    }
    default: return std::make_unique<CNemuopl>(rate_hz);
  }
}

// The operator a total-level register (40h-55h) belongs to sounds, rather than modulates:
// the second of its channel; the first too where the channel adds its two (C0h bit 0), and
// in rhythm mode (BDh bit 5) the first of channels 7 and 8 (hi-hat and tom-tom).
bool SoundingOperator(int reg) {
  const int slot = reg - 0x40;
  const int channel = slot / 8 * 3 + slot % 8 % 3;
  if (slot % 8 >= 3) return true;
  return (sound.applied[static_cast<size_t>(0xC0 + channel)] & 1) ||
         ((sound.applied[0xBD] & 0x20) && (channel == 7 || channel == 8));
}

// What the emulator is given for a register: the chip's value, a sounding operator's
// total level turned down by the emulator's steps.
uint8_t EmulatorValue(int reg) {
  const uint8_t value = sound.applied[static_cast<size_t>(reg)];
  const int steps = kLoudness[sound.emulator_index].carrier_steps;
  if (steps == 0 || !IsTotalLevelRegister(reg) || !SoundingOperator(reg)) return value;
  return SofterTotalLevel(value, steps);
}

void StartEmulator(size_t index) {
  sound.emulator = MakeEmulator(index, sound.rate_hz);
  sound.emulator_index = index;
  sound.emulator->init();
  for (int reg = 1; reg < 256; ++reg)
    if (sound.applied[static_cast<size_t>(reg)]) sound.emulator->write(reg, EmulatorValue(reg));
}

void Apply(const Stamp& stamp) {
  if (stamp.reg < 0) {
    sound.applied.fill(0);
    sound.emulator->init();
    return;
  }
  sound.applied[static_cast<size_t>(stamp.reg)] = stamp.value;
  sound.emulator->write(stamp.reg, EmulatorValue(stamp.reg));
  // Which operators sound may have changed: their total levels again.
  if (kLoudness[sound.emulator_index].carrier_steps == 0) return;
  if (stamp.reg >= 0xC0 && stamp.reg <= 0xC8) {
    const int channel = stamp.reg - 0xC0;
    const int first = 0x40 + channel / 3 * 8 + channel % 3;
    sound.emulator->write(first, EmulatorValue(first));
  } else if (stamp.reg == 0xBD) {
    for (const int first : {0x51, 0x52}) sound.emulator->write(first, EmulatorValue(first));
  }
}

// The first frame at or after machine time t.
int64_t FrameAt(Ticks t) {
  const __int128 dt = t - sound.start;
  if (dt <= 0) return 0;
  return static_cast<int64_t>((dt * sound.rate_hz + kDotHz - 1) / kDotHz);
}

void Generate(int16_t* out, int frames) {
  while (frames > 0) {
    const int n = std::min(frames, kChunkFrames);
    sound.emulator->update(scratch.data(), n);
    const double gain = kLoudness[sound.emulator_index].output_gain;
    if (gain == 1.0) {
      std::copy_n(scratch.data(), static_cast<size_t>(n) * 2, out);
    } else {
      for (size_t i = 0; i < static_cast<size_t>(n) * 2; ++i)
        out[i] = static_cast<int16_t>(std::lround(std::clamp(scratch[i] * gain, -32768.0, 32767.0)));
    }
    out += static_cast<ptrdiff_t>(n) * 2;
    frames -= n;
  }
}

}  // namespace

std::span<const EmulatorInfo> Emulators() { return kEmulators; }

bool SelectEmulator(std::string_view name) {
  for (size_t i = 0; i < kEmulators.size(); ++i)
    if (kEmulators[i].name == name) {
      selected = i;
      if (sound.emulator && sound.emulator_index != i) StartEmulator(i);
      return true;
    }
  return false;
}

std::string_view SelectedEmulator() { return kEmulators[selected].name; }

void Open(int rate_hz, Ticks start) {
  sound.rate_hz = rate_hz;
  sound.start = start;
  sound.frames = 0;
  sound.pending.clear();
  sound.applied = pc.adlib.registers;
  StartEmulator(selected);
}

void Close() {
  sound.pending.clear();
  sound.emulator.reset();
}

void StampWrite(Ticks t, uint8_t reg, uint8_t value) {
  if (sound.emulator) sound.pending.push_back({t, reg, value});
}

void StampReset(Ticks t) {
  if (sound.emulator) sound.pending.push_back({t, -1, 0});
}

void Render(int16_t* out, int frames) {
  if (!sound.emulator) {
    std::fill_n(out, static_cast<size_t>(frames) * 2, int16_t{0});
    return;
  }
  size_t next = 0;
  while (frames > 0) {
    // Every write due by this frame goes to the chip before it is rendered.
    while (next < sound.pending.size() && FrameAt(sound.pending[next].time) <= sound.frames) Apply(sound.pending[next++]);
    int64_t run = frames;
    if (next < sound.pending.size()) run = std::min<int64_t>(run, FrameAt(sound.pending[next].time) - sound.frames);
    Generate(out, static_cast<int>(run));
    out += run * 2;
    frames -= static_cast<int>(run);
    sound.frames += run;
  }
  sound.pending.erase(sound.pending.begin(), sound.pending.begin() + static_cast<ptrdiff_t>(next));
}

int64_t FramesUntil(Ticks t) { return std::max<int64_t>(0, FrameAt(t) - sound.frames); }

}  // namespace device::adlib
