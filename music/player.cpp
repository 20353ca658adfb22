// The music player: AdPlug's HSC player driving the OPL tap from the timer tick.
#include "music/player.h"

#include <adplug/adplug.h>
#include <adplug/hsc.h>

#include <optional>
#include <string>

#include "device/console.h"
#include "device/machine.h"
#include "device/runtime.h"
#include "device/short_string.h"
#include "music/hsc_module.h"
#include "music/memory_provider.h"
#include "music/opl_tap.h"

namespace music {

std::array<uint8_t, 9> ChannelLevels = {255, 255, 255, 255, 255, 255, 255, 255, 255};

namespace {

constexpr uint8_t kTimerHookVector = 0x1C;  // raised by the BIOS timer handler each tick

// AdPlug's HSC player with the channel state its rewind leaves alone cleared too: a
// key-off writes the block and frequency that the channel's previous note left, so
// without this a tune would not sound the same on each start.
class HscPlayer : public ChscPlayer {
 public:
  explicit HscPlayer(Copl* opl) : ChscPlayer(opl) { ClearChannels(); }
  void ClearChannels() {
    for (hscchan& c : channel) c = hscchan{};
    for (unsigned char& f : adl_freq) f = 0;
  }
};

struct PlayerState {
  OplTap tap;
  std::optional<HscPlayer> hsc;  // built once, on the tap, in static storage
  bool playing = false;
  device::InterruptHandler chained = nullptr;  // the 1Ch handler before ours
  bool exit_step_added = false;
};

PlayerState& State() {
  static PlayerState state;
  return state;
}

void MusicTick() {
  PlayerState& s = State();
  if (s.playing) {
    s.tap.BeginTick();
    // The player reports the end of its order list on every pass; the list's own
    // loop entry has already taken it back to the start, so it plays on.
    s.hsc->update();
  }
  if (s.chained) s.chained();
}

// Exit steps are used up when they run; the flag follows that.
void StopMusicOnExit() {
  State().exit_step_added = false;
  StopMusic();
}

void AddStopStep() {
  PlayerState& s = State();
  if (s.exit_step_added) return;
  device::AddExitStep(StopMusicOnExit);
  s.exit_step_added = true;
}

}  // namespace

std::string VersionLine() {
  return "KOVPLAY HSC-Tracker player 1.0 on AdPlug " + CAdPlug::get_version();
}

void InitMusicPlayer() {
  AddStopStep();
  const auto& arguments = device::ProgramArguments();
  if (!arguments.empty() && arguments.back() == "/#") {
    device::WriteText(device::MakeShortString<255>("- " + VersionLine()));
    device::WriteChar('\r');
    device::WriteChar('\n');
    device::CheckIO();
  }
}

bool StartTune(const Tune& tune) {
  StopMusic();
  PlayerState& s = State();
  s.tap.ResetFade();
  s.tap.SetSilentLevels();
  if (hsc::CheckModule(tune.data, tune.size) != hsc::ModuleFault::kNone) return false;
  if (!s.hsc) s.hsc.emplace(&s.tap);
  s.hsc->ClearChannels();
  // The loader resets the chip and sets up the nine channels (rewind).
  if (!s.hsc->load(kModuleName, MemoryProvider(tune.data, tune.size))) return false;
  AddStopStep();
  s.chained = device::GetVector(kTimerHookVector);
  device::SetVector(kTimerHookVector, MusicTick);
  s.playing = true;
  return true;
}

void ReadChannelLevels() {
  const auto& levels = State().tap.levels();
  for (size_t i = 0; i < ChannelLevels.size(); ++i) ChannelLevels[i] = levels[i];
}

void FadeOutMusic() { State().tap.StartFade(); }

void StopMusic() {
  PlayerState& s = State();
  if (!s.playing) return;
  s.playing = false;
  if (device::GetVector(kTimerHookVector) == MusicTick) device::SetVector(kTimerHookVector, s.chained);
  s.chained = nullptr;
  s.tap.Silence();
}

// The tunes are held in the program and the player lives in static storage: there is
// no working block to free.
void ReleaseMusicMemory() {}

bool MusicPlaying() { return State().playing; }
const OplTap& Tap() { return State().tap; }

}  // namespace music
