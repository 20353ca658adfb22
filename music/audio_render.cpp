/*
 * Turns timed chip writes into stereo samples. Writers append events to the queue; RenderAudio
 * moves them to the renderer's pending list, applies those that are due and runs the emulator up
 * to the next one. Each side has its own mutex, so a writer does not wait while samples are made;
 * code that needs both takes the renderer's first or both at once. The queue's register copy is
 * kept up while audio is closed, and OpenAudio starts the emulator from it.
 */
#include "music/audio_render.h"

#include <adplug/emuopl.h>
#include <adplug/kemuopl.h>
#include <adplug/nemuopl.h>
#include <adplug/wemuopl.h>

#include <algorithm>
#include <array>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace music {

namespace {

// MakeEmulator switches on these positions, so the two must change together.
constexpr std::array<EmulatorInfo, 4> kEmulators = {{
    {"nuked", "Nuked OPL3, cycle-accurate (default)"},
    {"woody", "Woody's OPL, from DOSBox, fast"},
    {"ken", "Ken Silverman's AdLib emulator, cheapest"},
    {"satoh", "Tatsuyuki Satoh's fmopl (MAME), one OPL2"},
}};

struct OplEvent {
  device::Ticks time;
  int reg;  // -1: reset
  uint8_t value;
};

// Written by the machine's thread, read by the renderer.
struct Queue {
  std::mutex mutex;
  std::deque<OplEvent> events;
  std::array<uint8_t, 256> chip = {};  // the chip's state as the last write left it
  bool open = false;
};

// Owned by whoever renders.
struct Renderer {
  std::mutex mutex;
  std::unique_ptr<Copl> emulator;
  size_t emulator_index = 0;
  std::array<uint8_t, 256> applied = {};  // the emulator's registers, for a switch
  int rate_hz = kOplRateHz;
  device::Ticks start = 0;
  int64_t frames = 0;
  std::vector<OplEvent> pending;  // taken from the queue, not yet due
  std::vector<int16_t> scratch;
};

Queue queue;
Renderer renderer;
// Kept apart from renderer.emulator_index so that a choice made while audio is closed holds for
// the next OpenAudio.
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

// Caller holds renderer.mutex.
void StartEmulator(size_t index) {
  renderer.emulator = MakeEmulator(index, renderer.rate_hz);
  renderer.emulator_index = index;
  renderer.emulator->init();
  // Rising order puts a held note's operator levels and A0h frequency byte in place before its B0h
  // key-on bit.
  for (int reg = 1; reg < 256; ++reg)
    if (renderer.applied[static_cast<size_t>(reg)]) renderer.emulator->write(reg, renderer.applied[static_cast<size_t>(reg)]);
}

void Apply(const OplEvent& event) {
  if (event.reg < 0) {
    // Cleared along with the chip, or a later switch of emulator would bring back registers from
    // before the reset.
    renderer.applied.fill(0);
    renderer.emulator->init();
    return;
  }
  renderer.applied[static_cast<size_t>(event.reg)] = event.value;
  renderer.emulator->write(event.reg, event.value);
}

// The first frame at or after machine time t.
int64_t FrameAt(device::Ticks t) {
  const __int128 dt = t - renderer.start;
  if (dt <= 0) return 0;
  // Rounds up so that a write is not applied early: a time 2.25 frames after the start gives frame
  // 3, exactly 2 gives 2.
  return static_cast<int64_t>((dt * renderer.rate_hz + device::kDotHz - 1) / device::kDotHz);
}

void Generate(int16_t* out, int frames) {
  constexpr int kChunk = 256;
  while (frames > 0) {
    const int n = std::min(frames, kChunk);
    // Room for what any of the emulators writes for n stereo frames.
    renderer.scratch.assign(static_cast<size_t>(n) * 4, 0);
    renderer.emulator->update(renderer.scratch.data(), n);
    std::copy_n(renderer.scratch.data(), static_cast<size_t>(n) * 2, out);
    out += static_cast<ptrdiff_t>(n) * 2;
    frames -= n;
  }
}

}  // namespace

std::span<const EmulatorInfo> Emulators() { return kEmulators; }

bool SelectEmulator(std::string_view name) {
  for (size_t i = 0; i < kEmulators.size(); ++i)
    if (kEmulators[i].name == name) {
      std::lock_guard lock(renderer.mutex);
      selected = i;
      // The new emulator is loaded from renderer.applied, not queue.chip, which may already hold
      // writes that are not yet due.
      if (renderer.emulator && renderer.emulator_index != i) StartEmulator(i);
      return true;
    }
  return false;
}

std::string_view SelectedEmulator() { return kEmulators[selected].name; }

void OpenAudio(int rate_hz, device::Ticks start) {
  // Both locks are held throughout, so no write can land between copying the chip state and
  // emptying the queue and be lost.
  std::scoped_lock lock(renderer.mutex, queue.mutex);
  renderer.rate_hz = rate_hz;
  renderer.start = start;
  renderer.frames = 0;
  renderer.pending.clear();
  renderer.applied = queue.chip;
  StartEmulator(selected);
  queue.events.clear();
  queue.open = true;
}

void CloseAudio() {
  std::scoped_lock lock(renderer.mutex, queue.mutex);
  queue.open = false;
  queue.events.clear();
  renderer.pending.clear();
  renderer.emulator.reset();
}

bool AudioIsOpen() {
  std::lock_guard lock(queue.mutex);
  return queue.open;
}

int AudioRateHz() { return renderer.rate_hz; }

void QueueOplWrite(device::Ticks t, int reg, uint8_t value) {
  std::lock_guard lock(queue.mutex);
  queue.chip[static_cast<size_t>(reg & 0xFF)] = value;
  // The mask folds 1B0h to B0h and keeps reg from going negative, which would read as a reset.
  if (queue.open) queue.events.push_back({t, reg & 0xFF, value});
}

void QueueOplReset(device::Ticks t) {
  std::lock_guard lock(queue.mutex);
  queue.chip.fill(0);
  if (queue.open) queue.events.push_back({t, -1, 0});
}

void RenderAudio(int16_t* out, int frames) {
  std::lock_guard lock(renderer.mutex);
  if (!renderer.emulator) {
    std::fill_n(out, static_cast<size_t>(frames) * 2, int16_t{0});
    return;
  }
  {
    std::lock_guard queue_lock(queue.mutex);
    renderer.pending.insert(renderer.pending.end(), queue.events.begin(), queue.events.end());
    queue.events.clear();
  }
  size_t next = 0;
  while (frames > 0) {
    // Every write due by this frame goes to the chip before it is rendered.
    while (next < renderer.pending.size() && FrameAt(renderer.pending[next].time) <= renderer.frames)
      Apply(renderer.pending[next++]);
    int64_t run = frames;
    // Stops at the next write's frame: with 1000 frames asked for at frame 500 and a write due at
    // 800, this runs 300, applies the write, then runs 700. The loop above has used up what is
    // due, so run is at least 1.
    if (next < renderer.pending.size()) run = std::min<int64_t>(run, FrameAt(renderer.pending[next].time) - renderer.frames);
    Generate(out, static_cast<int>(run));
    out += run * 2;
    frames -= static_cast<int>(run);
    renderer.frames += run;
  }
  // Writes due at or after the block's end stay for the next call.
  renderer.pending.erase(renderer.pending.begin(), renderer.pending.begin() + static_cast<ptrdiff_t>(next));
}

int64_t RenderedFrames() {
  std::lock_guard lock(renderer.mutex);
  return renderer.frames;
}

int64_t FramesUntil(device::Ticks t) {
  std::lock_guard lock(renderer.mutex);
  // Rendering this many frames stops just short of the first frame that a write at t would affect.
  return std::max<int64_t>(0, FrameAt(t) - renderer.frames);
}

}  // namespace music
