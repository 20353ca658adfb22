#include "host/window/audio_output.h"

#include <cstdio>

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include "device/sound.h"
#include "host/core/audio_cushion.h"
#include "host/core/message.h"

namespace host {

namespace {
constexpr int kWantedRateHz = 48000;
// Enough for a sound server that takes its samples in chunks of a few tens of milliseconds
// (PulseAudio took 2 underruns in ten minutes at 60 ms), little enough to keep the tune
// switch quick.
constexpr int kCushionMs = 120;
constexpr size_t kBytesPerFrame = 4;  // 16-bit stereo

// Sound libraries (ALSA's above all) write their own complaints to stderr while SDL
// probes them; the front end says in one line what came of it.
class QuietStderr {
 public:
  QuietStderr() : saved_(dup(STDERR_FILENO)) {
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, STDERR_FILENO);
      close(null);
    }
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }

 private:
  int saved_;
};

}  // namespace

bool AudioOutput::Open(device::Ticks now, std::string& error) {
  QuietStderr quiet;
  // Without a window, SDL must not take SIGINT and SIGTERM from the end signals (a window
  // takes them as its close, before this).
  if (!SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return false;
  }
  SDL_AudioSpec wanted = {}, got = {};
  wanted.freq = kWantedRateHz;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 2;
  wanted.samples = 2048;  // the device's thread wakes some 23 times a second
  wanted.callback = nullptr;  // samples are queued from the machine's thread
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) {
    error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  rate_hz_ = got.freq;
  cushion_frames_ = static_cast<size_t>(rate_hz_) * kCushionMs / 1000;
  device::sound::Open(rate_hz_, now);
  samples_.assign(cushion_frames_ * 2, 0);
  SDL_QueueAudio(device_, samples_.data(), static_cast<uint32_t>(cushion_frames_ * kBytesPerFrame));
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void AudioOutput::Close() {
  if (device_ == 0) return;
  if (underruns_ > 0)
    Say("the audio device ran dry " + std::to_string(underruns_) + " times");
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  device::sound::Close();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int64_t AudioOutput::Feed(device::Ticks now) {
  if (device_ == 0) return 0;
  // The sound is rendered a quarter of the cushion at a time: a few large pieces a second
  // cost less than one every frame, and the cushion stays three quarters full or more.
  int64_t due = device::sound::FramesUntil(now);
  size_t queued = SDL_GetQueuedAudioSize(device_) / kBytesPerFrame;
  if (due > 0 && (static_cast<size_t>(due) >= cushion_frames_ / 4 || queued < cushion_frames_ / 2)) {
    samples_.resize(static_cast<size_t>(due) * 2);
    device::sound::Render(samples_.data(), static_cast<int>(due));
    SDL_QueueAudio(device_, samples_.data(), static_cast<uint32_t>(due * kBytesPerFrame));
    queued += static_cast<size_t>(due);
    due = 0;
  }
  // The cushion counts the sound due but not yet rendered: it is queued within a few frames.
  const CushionStep step = KeepCushion(queued + static_cast<size_t>(due), cushion_frames_, rate_hz_);
  if (step.silence_frames > 0) {
    ++underruns_;
    samples_.assign(step.silence_frames * 2, 0);
    SDL_QueueAudio(device_, samples_.data(), static_cast<uint32_t>(step.silence_frames * kBytesPerFrame));
  }
  return step.hold_back_us;
}

}  // namespace host
