#include "device/display.h"

#include "device/bios.h"
#include "device/dos.h"
#include "device/ports.h"

namespace device {

VideoRam& VideoMemory() { return pc.vga.memory; }

void SetVideoMode(uint8_t mode) { bios::SetVideoMode(mode); }
void SelectDisplayPage(uint8_t page) { bios::SelectDisplayPage(page); }
void LoadFont(const uint8_t* glyphs) { bios::LoadUserFont(glyphs, 16, 0, 256, 0); }
void SetCursorShape(uint8_t start, uint8_t end) { bios::SetCursorShape(start, end); }

bool VerticalRetraceActive() { return (In(0x3DA) & 0x08) != 0; }

namespace {
// The start of the next retrace at or after now, and the end of the one under way.
Ticks NextRetraceStart() {
  const Ticks frame_start = Now() - Now() % kDotsPerFrame;
  const Ticks start = frame_start + kRetraceStartOffset;
  return Now() <= start ? start : start + kDotsPerFrame;
}
Ticks CurrentRetraceEnd() { return Now() - Now() % kDotsPerFrame + kRetraceEndOffset; }
}  // namespace

// The waits jump the clock to the edge they wait for: polling the status bit never spins.
// WaitVerticalRetrace is the two halves below, one after the other.
void WaitWhileRetraceActive() {
  if (VerticalRetraceActive()) AdvanceTo(CurrentRetraceEnd());
}

void WaitUntilRetraceActive() {
  if (!VerticalRetraceActive()) AdvanceTo(NextRetraceStart());
}

void WaitVerticalRetrace() {
  if (VerticalRetraceActive()) AdvanceTo(CurrentRetraceEnd());
  AdvanceTo(NextRetraceStart());
}

void WaitRetraceEnd() {
  if (!VerticalRetraceActive()) AdvanceTo(NextRetraceStart());
  AdvanceTo(CurrentRetraceEnd());
}

// Interrupts come only at waits and there is none among the four writes, so nothing can
// come between them: what holding interrupts off did on the PC.
void SetDisplayStart(uint16_t cells) {
  Out(0x3D4, 0x0C);
  Out(0x3D5, static_cast<uint8_t>(cells >> 8));
  Out(0x3D4, 0x0D);
  Out(0x3D5, static_cast<uint8_t>(cells));
}

void SetPresetRowScan(uint8_t n) {
  Out(0x3D4, 0x08);
  const uint8_t old = In(0x3D5);
  Out(0x3D5, static_cast<uint8_t>((old & 0xE0) | (n & 0x0F)));
}

uint8_t SetCharacterHeight(uint8_t v) {
  if (v < 1 || v > 31) return 255;
  WaitVerticalRetrace();
  Out(0x3D4, 0x09);
  const uint8_t old = In(0x3D5);
  Out(0x3D5, static_cast<uint8_t>((old & 0xE0) | v));
  return 0;
}

void ReadDacEntry(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue) {
  Out(0x3C7, index);
  red = In(0x3C9);
  green = In(0x3C9);
  blue = In(0x3C9);
}

void WriteDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  Out(0x3C8, index);
  Out(0x3C9, red);
  Out(0x3C9, green);
  Out(0x3C9, blue);
}

uint8_t ReadKeyboardPort() { return In(0x60); }

void AcknowledgeKeyboard() {
  const uint8_t value = In(0x61);
  Out(0x61, static_cast<uint8_t>(value | 0x80));
  Out(0x61, value);
}

void SignalEndOfInterrupt() { Out(0x20, 0x20); }

void SetTypematic(uint8_t delay_code, uint8_t rate_code) { bios::SetTypematicRate(delay_code, rate_code); }

InterruptHandler GetInterruptVector(uint8_t number) { return dos::GetInterruptVector(number); }
void SetInterruptVector(uint8_t number, InterruptHandler handler) { dos::SetInterruptVector(number, handler); }

}  // namespace device
