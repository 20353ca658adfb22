// Stand-in player until the HSC player lands: silent, every level 255.
#include "music/player.h"

namespace music {

namespace {
constexpr std::array<uint8_t, 1> kNoModule = {0};
}

const Tune Tune1 = {kNoModule.data(), 0};
const Tune Tune2 = {kNoModule.data(), 0};
std::array<uint8_t, 9> ChannelLevels = {255, 255, 255, 255, 255, 255, 255, 255, 255};

void InitMusicPlayer() {}
void StartTune(const Tune&) { ChannelLevels.fill(255); }
void ReadChannelLevels() {}
void FadeOutMusic() {}
void StopMusic() {}
void ReleaseMusicMemory() {}

}  // namespace music
