// I/O port access: the only way program code touches the hardware registers.
#pragma once
#include <cstdint>

namespace device {

uint8_t In(uint16_t port);
void Out(uint16_t port, uint8_t value);

// Every port access can be observed (tests record CRTC and DAC traffic this way).
struct PortAccess {
  bool write;
  uint16_t port;
  uint8_t value;
  int64_t frame;  // frames completed when the access happened
};
using PortObserver = void (*)(const PortAccess&);
void SetPortObserver(PortObserver observer);

}  // namespace device
