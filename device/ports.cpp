/*
 * Routes port reads and writes by number to the keyboard state, the AdLib or the VGA, which takes
 * 3C0h to 3DFh. Other ports read as FFh, apart from the fixed status at 64h, and ignore writes. An
 * optional observer sees each access, including the ignored ones: a read once its value is known,
 * a write before it takes effect.
 */
#include "device/ports.h"

#include "device/machine.h"

namespace device {

namespace {
PortObserver port_observer = nullptr;

void Observe(bool write, uint16_t port, uint8_t value) {
  if (port_observer) port_observer(PortAccess{write, port, value, pc.next_frame});
}

// True only within the first 400 lines of the frame and the first 720 dots of a line; the rest is
// blanking.
bool DisplayEnabledAt(Ticks t) {
  const Ticks in_frame = t % kDotsPerFrame;
  return in_frame < 400 * kDotsPerLine && (in_frame % kDotsPerLine) < 720;
}
}  // namespace

void SetPortObserver(PortObserver observer) { port_observer = observer; }

uint8_t In(uint16_t port) {
  uint8_t value = 0xFF;
  switch (port) {
    case 0x60:
      value = pc.keyboard.data;
      break;
    case 0x61:
      value = pc.keyboard.port61;
      break;
    case 0x64:
      value = 0x1C;  // status: input buffer empty, system flag set
      break;
    case kAdLibIndexPort:
    case kAdLibDataPort:
      value = AdLibPortRead(pc.adlib, port, pc.now);
      break;
    default:
      if (port >= 0x3C0 && port <= 0x3DF)
        value = VgaPortRead(pc.vga, port, RetraceActiveAt(pc.now), DisplayEnabledAt(pc.now));
      break;
  }
  Observe(false, port, value);
  return value;
}

void Out(uint16_t port, uint8_t value) {
  Observe(true, port, value);
  switch (port) {
    case 0x20:
      return;  // the interrupt controller: interrupts come at waits, one at a time; an EOI frees nothing
    case 0x61:
      pc.keyboard.port61 = value;
      return;
    case kAdLibIndexPort:
    case kAdLibDataPort:
      AdLibPortWrite(pc.adlib, port, value, pc.now);
      return;
    default:
      if (port >= 0x3C0 && port <= 0x3DF) VgaPortWrite(pc.vga, port, value);
      return;
  }
}

}  // namespace device
