// The music player interface: two HSC-Tracker tunes played on the OPL2 from the
// timer tick, the channel levels the meters show, the fade and the stop.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace music {

// A tune: one HSC-Tracker module held whole in the program.
struct Tune {
  const uint8_t* data;
  uint32_t size;
};
extern const Tune Tune1;  // the menu tune, 20020 bytes
extern const Tune Tune2;  // the second tune, 14259 bytes

// FM channels 1-9: 0-15 while a note dies away, 255 while the channel is silent.
extern std::array<uint8_t, 9> ChannelLevels;

// Start-up of the player, before the program's own start sequence: writes its
// version line through the console when the last program argument is "/#".
void InitMusicPlayer();
// Stops any tune, resets the chip and the fade and plays the tune from its first
// order entry on the timer tick. A module that fails the format's checks does not
// play (false); the program's own tunes always pass.
bool StartTune(const Tune& tune);
void ReadChannelLevels();
void FadeOutMusic();
void StopMusic();
void ReleaseMusicMemory();

// The version line that "/#" shows, without the leading dash.
std::string VersionLine();
bool MusicPlaying();
class OplTap;
const OplTap& Tap();  // the chip as the player left it (for tests and dumps)

}  // namespace music
