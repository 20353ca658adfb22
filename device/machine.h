// The emulated PC: hardware state, the one clock and interrupt delivery.
// No CPU is emulated: the program's own code runs natively and reaches this
// machine through typed calls (ports, BIOS, DOS). Time passes only in waits;
// interrupts (timer, keyboard) are delivered at waits, in time order.
#pragma once
#include <array>
#include <cstdint>
#include <limits>

#include "device/adlib.h"
#include "device/clock.h"
#include "device/keyboard.h"
#include "device/speaker.h"
#include "device/vga.h"

namespace device {

using InterruptHandler = void (*)();

// What a front end does for the machine. The machine calls it from inside its waits.
class HostLink {
 public:
  virtual ~HostLink() = default;
  // Virtual time is about to reach t. A real-time front end sleeps until the wall
  // clock gets there, feeding keys in meanwhile; headless returns at once.
  virtual void SyncTo(Ticks t) = 0;
  // One display frame: called at the end of each vertical retrace, after the start
  // address and preset row scan have been latched. frame counts from 0.
  virtual void OnFrame(int64_t frame) = 0;
  // BIOS beep (teletype output of 07h).
  virtual void OnBeep() {}
};

struct Machine {
  Ticks now = 0;
  int64_t next_frame = 0;         // index of the frame whose retrace comes next
  bool start_address_latched = false;  // the retrace start of next_frame has passed
  int64_t pit_ticks = 0;          // timer interrupts delivered

  Vga vga;
  Keyboard keyboard;
  AdLib adlib;
  Speaker speaker;
  std::array<uint8_t, 256> bios_data = {};
  std::array<InterruptHandler, 256> vectors = {};
  HostLink* host = nullptr;
};

extern Machine pc;

// Power-on state: video mode 3, BIOS vectors and data, the clock at 0. Keeps the host.
void PowerOn();
void AttachHost(HostLink* host);

// Clock.
Ticks Now();
int64_t FrameCount();  // frames completed so far
void AdvanceToNextEvent();
void AdvanceTo(Ticks t);
void AdvanceBy(Ticks duration);
template <class Done>
void WaitFor(Done done) {
  while (!done()) AdvanceToNextEvent();
}
bool RetraceActiveAt(Ticks t);

// Interrupts.
void SetVector(uint8_t number, InterruptHandler handler);
InterruptHandler GetVector(uint8_t number);
void RaiseInterrupt(uint8_t number);  // runs the handler the vector holds, if any

// BIOS data area access (inline: the console reads and sets the cursor there on every write).
inline uint8_t BiosByte(uint16_t offset) { return pc.bios_data[offset & 0xFF]; }
inline uint16_t BiosWord(uint16_t offset) {
  return static_cast<uint16_t>(pc.bios_data[offset & 0xFF] | pc.bios_data[(offset + 1) & 0xFF] << 8);
}
inline void SetBiosByte(uint16_t offset, uint8_t value) { pc.bios_data[offset & 0xFF] = value; }
inline void SetBiosWord(uint16_t offset, uint16_t value) {
  pc.bios_data[offset & 0xFF] = static_cast<uint8_t>(value);
  pc.bios_data[(offset + 1) & 0xFF] = static_cast<uint8_t>(value >> 8);
}

}  // namespace device
