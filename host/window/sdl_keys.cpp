#include "host/window/sdl_keys.h"

#include <array>

#include "device/scan_codes.h"

namespace host {

namespace {

namespace scan = device::scan;

struct Entry {
  SDL_Scancode code;
  uint8_t scan;
  bool extended;
};

constexpr Entry kEntries[] = {
    {SDL_SCANCODE_ESCAPE, scan::kEsc, false},      {SDL_SCANCODE_1, scan::kDigit1, false},
    {SDL_SCANCODE_2, scan::kDigit2, false},        {SDL_SCANCODE_3, scan::kDigit3, false},
    {SDL_SCANCODE_4, scan::kDigit4, false},        {SDL_SCANCODE_5, scan::kDigit5, false},
    {SDL_SCANCODE_6, scan::kDigit6, false},        {SDL_SCANCODE_7, scan::kDigit7, false},
    {SDL_SCANCODE_8, scan::kDigit8, false},        {SDL_SCANCODE_9, scan::kDigit9, false},
    {SDL_SCANCODE_0, scan::kDigit0, false},        {SDL_SCANCODE_MINUS, scan::kMinus, false},
    {SDL_SCANCODE_EQUALS, scan::kEquals, false},   {SDL_SCANCODE_BACKSPACE, scan::kBackspace, false},
    {SDL_SCANCODE_TAB, scan::kTab, false},         {SDL_SCANCODE_Q, scan::kQ, false},
    {SDL_SCANCODE_W, scan::kW, false},             {SDL_SCANCODE_E, scan::kE, false},
    {SDL_SCANCODE_R, scan::kR, false},             {SDL_SCANCODE_T, scan::kT, false},
    {SDL_SCANCODE_Y, scan::kY, false},             {SDL_SCANCODE_U, scan::kU, false},
    {SDL_SCANCODE_I, scan::kI, false},             {SDL_SCANCODE_O, scan::kO, false},
    {SDL_SCANCODE_P, scan::kP, false},             {SDL_SCANCODE_LEFTBRACKET, scan::kLeftBracket, false},
    {SDL_SCANCODE_RIGHTBRACKET, scan::kRightBracket, false}, {SDL_SCANCODE_RETURN, scan::kEnter, false},
    {SDL_SCANCODE_LCTRL, scan::kCtrl, false},      {SDL_SCANCODE_A, scan::kA, false},
    {SDL_SCANCODE_S, scan::kS, false},             {SDL_SCANCODE_D, scan::kD, false},
    {SDL_SCANCODE_F, scan::kF, false},             {SDL_SCANCODE_G, scan::kG, false},
    {SDL_SCANCODE_H, scan::kH, false},             {SDL_SCANCODE_J, scan::kJ, false},
    {SDL_SCANCODE_K, scan::kK, false},             {SDL_SCANCODE_L, scan::kL, false},
    {SDL_SCANCODE_SEMICOLON, scan::kSemicolon, false}, {SDL_SCANCODE_APOSTROPHE, scan::kApostrophe, false},
    {SDL_SCANCODE_GRAVE, scan::kBackquote, false}, {SDL_SCANCODE_LSHIFT, scan::kLeftShift, false},
    {SDL_SCANCODE_BACKSLASH, scan::kBackslash, false}, {SDL_SCANCODE_NONUSHASH, scan::kBackslash, false},
    {SDL_SCANCODE_Z, scan::kZ, false},             {SDL_SCANCODE_X, scan::kX, false},
    {SDL_SCANCODE_C, scan::kC, false},             {SDL_SCANCODE_V, scan::kV, false},
    {SDL_SCANCODE_B, scan::kB, false},             {SDL_SCANCODE_N, scan::kN, false},
    {SDL_SCANCODE_M, scan::kM, false},             {SDL_SCANCODE_COMMA, scan::kComma, false},
    {SDL_SCANCODE_PERIOD, scan::kPeriod, false},   {SDL_SCANCODE_SLASH, scan::kSlash, false},
    {SDL_SCANCODE_RSHIFT, scan::kRightShift, false}, {SDL_SCANCODE_KP_MULTIPLY, scan::kKeypadMultiply, false},
    {SDL_SCANCODE_LALT, scan::kAlt, false},        {SDL_SCANCODE_SPACE, scan::kSpace, false},
    {SDL_SCANCODE_CAPSLOCK, scan::kCapsLock, false}, {SDL_SCANCODE_F1, scan::kF1, false},
    {SDL_SCANCODE_F2, scan::kF2, false},           {SDL_SCANCODE_F3, scan::kF3, false},
    {SDL_SCANCODE_F4, scan::kF4, false},           {SDL_SCANCODE_F5, scan::kF5, false},
    {SDL_SCANCODE_F6, scan::kF6, false},           {SDL_SCANCODE_F7, scan::kF7, false},
    {SDL_SCANCODE_F8, scan::kF8, false},           {SDL_SCANCODE_F9, scan::kF9, false},
    {SDL_SCANCODE_F10, scan::kF10, false},         {SDL_SCANCODE_NUMLOCKCLEAR, scan::kNumLock, false},
    {SDL_SCANCODE_SCROLLLOCK, scan::kScrollLock, false}, {SDL_SCANCODE_KP_7, scan::kHome, false},
    {SDL_SCANCODE_KP_8, scan::kUp, false},         {SDL_SCANCODE_KP_9, scan::kPgUp, false},
    {SDL_SCANCODE_KP_MINUS, scan::kKeypadMinus, false}, {SDL_SCANCODE_KP_4, scan::kLeft, false},
    {SDL_SCANCODE_KP_5, scan::kKeypad5, false},    {SDL_SCANCODE_KP_6, scan::kRight, false},
    {SDL_SCANCODE_KP_PLUS, scan::kKeypadPlus, false}, {SDL_SCANCODE_KP_1, scan::kEnd, false},
    {SDL_SCANCODE_KP_2, scan::kDown, false},       {SDL_SCANCODE_KP_3, scan::kPgDn, false},
    {SDL_SCANCODE_KP_0, scan::kIns, false},        {SDL_SCANCODE_KP_PERIOD, scan::kDel, false},
    {SDL_SCANCODE_NONUSBACKSLASH, scan::kInternational, false}, {SDL_SCANCODE_F11, scan::kF11, false},
    {SDL_SCANCODE_F12, scan::kF12, false},
    // Grey keys.
    {SDL_SCANCODE_KP_ENTER, scan::kEnter, true},   {SDL_SCANCODE_RCTRL, scan::kCtrl, true},
    {SDL_SCANCODE_KP_DIVIDE, scan::kSlash, true},  {SDL_SCANCODE_PRINTSCREEN, scan::kPrintScreen, true},
    {SDL_SCANCODE_RALT, scan::kAlt, true},         {SDL_SCANCODE_HOME, scan::kHome, true},
    {SDL_SCANCODE_UP, scan::kUp, true},            {SDL_SCANCODE_PAGEUP, scan::kPgUp, true},
    {SDL_SCANCODE_LEFT, scan::kLeft, true},        {SDL_SCANCODE_RIGHT, scan::kRight, true},
    {SDL_SCANCODE_END, scan::kEnd, true},          {SDL_SCANCODE_DOWN, scan::kDown, true},
    {SDL_SCANCODE_PAGEDOWN, scan::kPgDn, true},    {SDL_SCANCODE_INSERT, scan::kIns, true},
    {SDL_SCANCODE_DELETE, scan::kDel, true},       {SDL_SCANCODE_LGUI, scan::kLeftWindows, true},
    {SDL_SCANCODE_RGUI, scan::kRightWindows, true}, {SDL_SCANCODE_APPLICATION, scan::kMenu, true},
};

constexpr std::array<Entry, SDL_NUM_SCANCODES> kTable = [] {
  std::array<Entry, SDL_NUM_SCANCODES> table{};
  for (const Entry& entry : kEntries) table[entry.code] = entry;
  return table;
}();

}  // namespace

bool PcKeyForScancode(SDL_Scancode code, PcKey& key) {
  if (code <= SDL_SCANCODE_UNKNOWN || code >= SDL_NUM_SCANCODES || kTable[code].scan == 0) return false;
  key = {kTable[code].scan, kTable[code].extended};
  return true;
}

namespace {
// Case pairs of Latin-1 (ASCII, and A grave to thorn but the multiplication sign): the
// letters of the layouts' letter keys.
char32_t Lower(char32_t c) { return (c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) ? c + 0x20 : c; }
char32_t Upper(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7) ? c - 0x20 : c; }
}  // namespace

bool IsLayoutCharacterOfChord(char32_t typed, char32_t key_character, bool shift) {
  if (Lower(typed) == Lower(key_character)) return false;  // the key's own (Caps Lock may change its case)
  const bool letter = Lower(key_character) != Upper(key_character);
  return !shift || letter;  // a shifted letter is the capital; other shifted characters are not known
}

}  // namespace host
