// PC keyboard scan codes (set 1), one name a key: the make code the key sends. Its break
// code is the make code with bit 7 set (kBreakBit). The grey keys send the codes of the
// keypad or main keys they double, after an E0h prefix (kExtendedPrefix): grey Up is E0 48
// where keypad 8 is 48, right Ctrl E0 1D, Break (Ctrl+Pause) E0 46.
#pragma once
#include <cstdint>

namespace device::scan {

constexpr uint8_t kExtendedPrefix = 0xE0;
constexpr uint8_t kBreakBit = 0x80;

constexpr uint8_t kEsc = 0x01;
constexpr uint8_t kDigit1 = 0x02, kDigit2 = 0x03, kDigit3 = 0x04, kDigit4 = 0x05, kDigit5 = 0x06,
                  kDigit6 = 0x07, kDigit7 = 0x08, kDigit8 = 0x09, kDigit9 = 0x0A, kDigit0 = 0x0B;
constexpr uint8_t kMinus = 0x0C;
constexpr uint8_t kEquals = 0x0D;
constexpr uint8_t kBackspace = 0x0E;
constexpr uint8_t kTab = 0x0F;
constexpr uint8_t kQ = 0x10, kW = 0x11, kE = 0x12, kR = 0x13, kT = 0x14, kY = 0x15, kU = 0x16, kI = 0x17,
                  kO = 0x18, kP = 0x19;
constexpr uint8_t kLeftBracket = 0x1A;
constexpr uint8_t kRightBracket = 0x1B;
constexpr uint8_t kEnter = 0x1C;  // E0: the keypad's Enter
constexpr uint8_t kCtrl = 0x1D;   // E0: right Ctrl
constexpr uint8_t kA = 0x1E, kS = 0x1F, kD = 0x20, kF = 0x21, kG = 0x22, kH = 0x23, kJ = 0x24, kK = 0x25,
                  kL = 0x26;
constexpr uint8_t kSemicolon = 0x27;
constexpr uint8_t kApostrophe = 0x28;
constexpr uint8_t kBackquote = 0x29;
constexpr uint8_t kLeftShift = 0x2A;
constexpr uint8_t kBackslash = 0x2B;
constexpr uint8_t kZ = 0x2C, kX = 0x2D, kC = 0x2E, kV = 0x2F, kB = 0x30, kN = 0x31, kM = 0x32;
constexpr uint8_t kComma = 0x33;
constexpr uint8_t kPeriod = 0x34;
constexpr uint8_t kSlash = 0x35;  // E0: the keypad's /
constexpr uint8_t kRightShift = 0x36;
constexpr uint8_t kKeypadMultiply = 0x37;  // E0: Print Screen
constexpr uint8_t kPrintScreen = kKeypadMultiply;
constexpr uint8_t kAlt = 0x38;             // E0: right Alt (AltGr)
constexpr uint8_t kSpace = 0x39;
constexpr uint8_t kCapsLock = 0x3A;
constexpr uint8_t kF1 = 0x3B, kF2 = 0x3C, kF3 = 0x3D, kF4 = 0x3E, kF5 = 0x3F, kF6 = 0x40, kF7 = 0x41,
                  kF8 = 0x42, kF9 = 0x43, kF10 = 0x44;
constexpr uint8_t kNumLock = 0x45;
constexpr uint8_t kScrollLock = 0x46;  // E0: Break
constexpr uint8_t kBreak = kScrollLock;
// The keypad, which the grey cursor keys double (each named here by its grey key).
constexpr uint8_t kHome = 0x47;  // keypad 7
constexpr uint8_t kUp = 0x48;    // keypad 8
constexpr uint8_t kPgUp = 0x49;  // keypad 9
constexpr uint8_t kKeypadMinus = 0x4A;
constexpr uint8_t kLeft = 0x4B;  // keypad 4
constexpr uint8_t kKeypad5 = 0x4C;
constexpr uint8_t kRight = 0x4D;  // keypad 6
constexpr uint8_t kKeypadPlus = 0x4E;
constexpr uint8_t kEnd = 0x4F;   // keypad 1
constexpr uint8_t kDown = 0x50;  // keypad 2
constexpr uint8_t kPgDn = 0x51;  // keypad 3
constexpr uint8_t kIns = 0x52;   // keypad 0
constexpr uint8_t kDel = 0x53;   // keypad .
constexpr uint8_t kInternational = 0x56;  // the 102nd key, left of Z on international keyboards
constexpr uint8_t kF11 = 0x57;
constexpr uint8_t kF12 = 0x58;
constexpr uint8_t kLeftWindows = 0x5B;  // E0 only, as the next two
constexpr uint8_t kRightWindows = 0x5C;
constexpr uint8_t kMenu = 0x5D;

// Function key n (1-12).
constexpr uint8_t FunctionKey(int n) { return static_cast<uint8_t>(n <= 10 ? kF1 + n - 1 : kF11 + n - 11); }

}  // namespace device::scan
