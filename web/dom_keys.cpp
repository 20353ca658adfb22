#include "web/dom_keys.h"

#include <string>

#include "device/cp437.h"
#include "device/scan_codes.h"

namespace web {

namespace {

namespace scan = device::scan;

struct Entry {
  std::string_view code;
  uint8_t scan;
  bool extended;
};

// The UI Events code names of a PC keyboard's keys.
constexpr Entry kEntries[] = {
    {"Escape", scan::kEsc, false},         {"Digit1", scan::kDigit1, false},
    {"Digit2", scan::kDigit2, false},      {"Digit3", scan::kDigit3, false},
    {"Digit4", scan::kDigit4, false},      {"Digit5", scan::kDigit5, false},
    {"Digit6", scan::kDigit6, false},      {"Digit7", scan::kDigit7, false},
    {"Digit8", scan::kDigit8, false},      {"Digit9", scan::kDigit9, false},
    {"Digit0", scan::kDigit0, false},      {"Minus", scan::kMinus, false},
    {"Equal", scan::kEquals, false},       {"Backspace", scan::kBackspace, false},
    {"Tab", scan::kTab, false},            {"KeyQ", scan::kQ, false},
    {"KeyW", scan::kW, false},             {"KeyE", scan::kE, false},
    {"KeyR", scan::kR, false},             {"KeyT", scan::kT, false},
    {"KeyY", scan::kY, false},             {"KeyU", scan::kU, false},
    {"KeyI", scan::kI, false},             {"KeyO", scan::kO, false},
    {"KeyP", scan::kP, false},             {"BracketLeft", scan::kLeftBracket, false},
    {"BracketRight", scan::kRightBracket, false}, {"Enter", scan::kEnter, false},
    {"ControlLeft", scan::kCtrl, false},   {"KeyA", scan::kA, false},
    {"KeyS", scan::kS, false},             {"KeyD", scan::kD, false},
    {"KeyF", scan::kF, false},             {"KeyG", scan::kG, false},
    {"KeyH", scan::kH, false},             {"KeyJ", scan::kJ, false},
    {"KeyK", scan::kK, false},             {"KeyL", scan::kL, false},
    {"Semicolon", scan::kSemicolon, false}, {"Quote", scan::kApostrophe, false},
    {"Backquote", scan::kBackquote, false}, {"ShiftLeft", scan::kLeftShift, false},
    {"Backslash", scan::kBackslash, false}, {"KeyZ", scan::kZ, false},
    {"KeyX", scan::kX, false},             {"KeyC", scan::kC, false},
    {"KeyV", scan::kV, false},             {"KeyB", scan::kB, false},
    {"KeyN", scan::kN, false},             {"KeyM", scan::kM, false},
    {"Comma", scan::kComma, false},        {"Period", scan::kPeriod, false},
    {"Slash", scan::kSlash, false},        {"ShiftRight", scan::kRightShift, false},
    {"NumpadMultiply", scan::kKeypadMultiply, false}, {"AltLeft", scan::kAlt, false},
    {"Space", scan::kSpace, false},        {"CapsLock", scan::kCapsLock, false},
    {"F1", scan::kF1, false},              {"F2", scan::kF2, false},
    {"F3", scan::kF3, false},              {"F4", scan::kF4, false},
    {"F5", scan::kF5, false},              {"F6", scan::kF6, false},
    {"F7", scan::kF7, false},              {"F8", scan::kF8, false},
    {"F9", scan::kF9, false},              {"F10", scan::kF10, false},
    {"NumLock", scan::kNumLock, false},    {"ScrollLock", scan::kScrollLock, false},
    {"Numpad7", scan::kHome, false},       {"Numpad8", scan::kUp, false},
    {"Numpad9", scan::kPgUp, false},       {"NumpadSubtract", scan::kKeypadMinus, false},
    {"Numpad4", scan::kLeft, false},       {"Numpad5", scan::kKeypad5, false},
    {"Numpad6", scan::kRight, false},      {"NumpadAdd", scan::kKeypadPlus, false},
    {"Numpad1", scan::kEnd, false},        {"Numpad2", scan::kDown, false},
    {"Numpad3", scan::kPgDn, false},       {"Numpad0", scan::kIns, false},
    {"NumpadDecimal", scan::kDel, false},  {"IntlBackslash", scan::kInternational, false},
    {"F11", scan::kF11, false},            {"F12", scan::kF12, false},
    // Grey keys.
    {"NumpadEnter", scan::kEnter, true},   {"ControlRight", scan::kCtrl, true},
    {"NumpadDivide", scan::kSlash, true},  {"PrintScreen", scan::kPrintScreen, true},
    {"AltRight", scan::kAlt, true},        {"Home", scan::kHome, true},
    {"ArrowUp", scan::kUp, true},          {"PageUp", scan::kPgUp, true},
    {"ArrowLeft", scan::kLeft, true},      {"ArrowRight", scan::kRight, true},
    {"End", scan::kEnd, true},             {"ArrowDown", scan::kDown, true},
    {"PageDown", scan::kPgDn, true},       {"Insert", scan::kIns, true},
    {"Delete", scan::kDel, true},          {"MetaLeft", scan::kLeftWindows, true},
    {"MetaRight", scan::kRightWindows, true}, {"ContextMenu", scan::kMenu, true},
    // Older browsers' names for the Windows keys.
    {"OSLeft", scan::kLeftWindows, true},  {"OSRight", scan::kRightWindows, true},
};

}  // namespace

bool PcKeyForDomCode(std::string_view code, host::PcKey& key) {
  for (const Entry& entry : kEntries) {
    if (entry.code != code) continue;
    key = {entry.scan, entry.extended};
    return true;
  }
  return false;
}

KeyPress PressFor(const host::PcKey& key, std::string_view dom_key, bool ctrl_or_alt) {
  if (!host::IsTypingKey(key) || ctrl_or_alt) return {true, device::kNoLayoutCharacter};
  // A character is one code point ("a", "é"); anything longer is a name ("Dead",
  // "Process" while an input method composes, "Unidentified"): the key types nothing.
  const std::string text(dom_key);
  size_t pos = 0;
  const char32_t character = text.empty() ? U'\uFFFD' : device::DecodeUtf8(text, pos);
  if (text.empty() || pos != text.size() || character == U'\uFFFD') return {};
  const int cp437 = device::UnicodeToCp437(character);
  if (cp437 < 0) return {};
  return {true, static_cast<int16_t>(cp437)};
}

}  // namespace web
