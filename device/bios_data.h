// BIOS data area (segment 0040h): the offsets this machine keeps, written once here.
#pragma once
#include <cstdint>

namespace device::bda {

constexpr uint16_t kKeyboardFlags = 0x17;       // byte: shift states (bit 0 RShift, 1 LShift, 2 Ctrl, 3 Alt)
constexpr uint16_t kKeyboardFlags2 = 0x18;      // byte: keys held (bit 0 LCtrl, 1 LAlt, 4 ScrollLock)
constexpr uint16_t kKeyboardHead = 0x1A;        // word: offset of the next key to read
constexpr uint16_t kKeyboardTail = 0x1C;        // word: offset of the next free entry
constexpr uint16_t kKeyboardBuffer = 0x1E;      // 16 words, 0040:001E-0040:003D
constexpr uint16_t kKeyboardBufferEnd = 0x3E;
constexpr uint16_t kVideoMode = 0x49;           // byte
constexpr uint16_t kScreenColumns = 0x4A;       // word
constexpr uint16_t kPageSize = 0x4C;            // word: bytes a display page
constexpr uint16_t kPageOffset = 0x4E;          // word: start of the active page in video memory
constexpr uint16_t kCursorPositions = 0x50;     // 8 words: column, row for pages 0-7
constexpr uint16_t kCursorShape = 0x60;         // word: end line (low), start line (high)
constexpr uint16_t kActivePage = 0x62;          // byte
constexpr uint16_t kCrtcPort = 0x63;            // word: 3D4h
constexpr uint16_t kTimerTicks = 0x6C;          // dword: ticks since midnight
constexpr uint16_t kBreakFlag = 0x71;           // byte: bit 7 set by Ctrl-Break
constexpr uint16_t kScreenRowsMinus1 = 0x84;    // byte
constexpr uint16_t kCharacterHeight = 0x85;     // word: scan lines a character row
constexpr uint16_t kKeyboardFlags3 = 0x96;      // byte: bit 1 last code was E0h, bit 4 enhanced keyboard

}  // namespace device::bda
