// The HSC loading path on damaged modules: the program's first tune resized and patched
// by the input, started, played for a few seconds of machine time and stopped.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "device/machine.h"
#include "music/hsc_module.h"
#include "music/player.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool powered = (device::PowerOn(), true);
  (void)powered;
  if (size < 2) return 0;
  const size_t span = music::hsc::kMaxModuleBytes + 16 - 1500;
  const size_t module_size = 1500 + (static_cast<size_t>(data[0] << 8 | data[1]) % span);
  std::vector<uint8_t> module(music::Tune1.data, music::Tune1.data + music::Tune1.size);
  module.resize(module_size, 0);
  for (size_t i = 2; i + 2 < size; i += 3) {
    const size_t offset = static_cast<size_t>(data[i] << 8 | data[i + 1]) * 7 % module.size();
    module[offset] = data[i + 2];
  }
  const music::Tune tune = {module.data(), static_cast<uint32_t>(module.size())};
  const bool started = music::StartTune(tune);
  if (started && music::hsc::CheckModule(module.data(), module.size()) != music::hsc::ModuleFault::kNone)
    __builtin_trap();  // a module that fails the checks must never play
  device::AdvanceBy(device::TicksFromMilliseconds(3000));
  music::ReadChannelLevels();
  for (uint8_t level : music::ChannelLevels)
    if (level > 15 && level != 255) __builtin_trap();
  music::StopMusic();
  return 0;
}
