// BIOS services of the emulated PC, as typed calls (the register interface each
// mirrors is named beside it), and the BIOS's own interrupt handlers.
#pragma once
#include <cstdint>

namespace device {

void InstallBiosVectors();  // 08h timer, 09h keyboard, 1Bh and 1Ch empty hooks
void InitBiosData();

namespace bios {

// INT 10h, video.
void SetVideoMode(uint8_t mode);                                    // AH=00h
void SetCursorShape(uint8_t start, uint8_t end);                    // AH=01h CH, CL
void SetCursorPosition(uint8_t page, uint8_t row, uint8_t column);  // AH=02h
void GetCursorPosition(uint8_t page, uint8_t& row, uint8_t& column);  // AH=03h
void SelectDisplayPage(uint8_t page);                               // AH=05h
void TeletypeOutput(uint8_t character);                             // AH=0Eh
// AX=1110h: load a user font; BH bytes a glyph, BL block, CX count, DX first code, ES:BP table.
void LoadUserFont(const uint8_t* glyphs, uint8_t bytes_per_glyph, uint8_t block, uint16_t count,
                  uint16_t first);

// INT 16h, keyboard. A key word is the scan code (high byte) and character (low byte).
uint16_t ReadKey();                      // AH=00h: waits for a key
bool PeekKey(uint16_t* key = nullptr);   // AH=01h: false (ZF set) when the buffer is empty
void SetTypematicRate(uint8_t delay_code, uint8_t rate_code);  // AX=0305h BH, BL
int KeysWaiting();                       // buffer entries in use (for tests and dumps)

// INT 15h AH=86h: wait CX:DX microseconds. Returns false (carry clear) when the wait ran.
bool WaitMicroseconds(uint16_t high_word, uint16_t low_word);

}  // namespace bios
}  // namespace device
