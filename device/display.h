// Display adapter and keyboard hardware operations the program uses, each exactly as
// the register interface it names.
#pragma once
#include <cstdint>

#include "device/machine.h"
#include "device/vga.h"

namespace device {

// The colour text memory at B800:0000.
VideoRam& VideoMemory();

void SetVideoMode(uint8_t mode);        // INT 10h AH=00h
void SelectDisplayPage(uint8_t page);   // INT 10h AH=05h
void LoadFont(const uint8_t* glyphs);   // INT 10h AX=1110h, BH=16, BL=0, CX=256, DX=0
void SetCursorShape(uint8_t start, uint8_t end);  // INT 10h AH=01h

bool VerticalRetraceActive();  // bit 3 of port 3DAh
void WaitWhileRetraceActive();  // returns at once when no retrace is under way
void WaitUntilRetraceActive();  // returns at once when a retrace is under way
void WaitVerticalRetrace();    // wait while active, then until active
void WaitRetraceEnd();         // wait until active, then while active

void SetDisplayStart(uint16_t cells);  // CRTC 0Ch/0Dh, interrupts held off across the four writes
void SetPresetRowScan(uint8_t n);      // CRTC 08h bits 0-3 = n, bit 4 = 0, bits 5-7 kept
// CRTC 09h bits 0-4 = v after waiting for the start of a retrace; result 0. v outside
// 1-31: no wait, no write, result 255.
uint8_t SetCharacterHeight(uint8_t v);

void ReadDacEntry(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue);
void WriteDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);

uint8_t ReadKeyboardPort();   // port 60h
void AcknowledgeKeyboard();   // port 61h: bit 7 set, then as read
void SignalEndOfInterrupt();  // 20h to port 20h
void SetTypematic(uint8_t delay_code, uint8_t rate_code);  // INT 16h AX=0305h

InterruptHandler GetInterruptVector(uint8_t number);  // INT 21h AH=35h
void SetInterruptVector(uint8_t number, InterruptHandler handler);  // INT 21h AH=25h

}  // namespace device
