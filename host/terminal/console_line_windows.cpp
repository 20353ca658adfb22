// The line to this machine's console on Windows: its output in virtual-terminal mode (the
// painter's sequences, UTF-8), its keys from ReadConsoleInputW as the PC keys they are
// (the console reports each key's scan code, its grey-key flag and the character the
// user's layout gives), its size from the screen buffer's window and its resize events.
// Ctrl-C is a key here (Ctrl-Break for the program, as in a terminal), not an event;
// Ctrl-Break and closing the console come as the end signals (host/core/end_signals.h).
#include <windows.h>
// The 16-bit pointer qualifiers the system's headers still define would unmake far().
#undef far
#undef near

#include <array>
#include <atomic>
#include <cstring>

#include "device/cp437.h"
#include "device/scan_codes.h"
#include "host/core/line_output.h"
#include "host/core/pc_keys.h"
#include "host/terminal/line_here.h"

namespace host {

namespace {

constexpr int kStandardOutput = 1;

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode);
}

class ConsoleLine final : public TerminalLine {
 public:
  ConsoleLine(bool cp437, bool door_caller, int64_t baud) : cp437_(cp437), door_caller_(door_caller), baud_(baud) {}

  bool Open(std::string& error) override {
    in_ = GetStdHandle(STD_INPUT_HANDLE);
    out_ = GetStdHandle(STD_OUTPUT_HANDLE);
    if (!IsConsole(in_) || !IsConsole(out_)) {
      error = "the terminal front end needs a console on standard input and output";
      return false;
    }
    GetConsoleMode(in_, &saved_input_mode_);
    GetConsoleMode(out_, &saved_output_mode_);
    if (!SetConsoleMode(out_, saved_output_mode_ | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING |
                                  DISABLE_NEWLINE_AUTO_RETURN)) {
      error = "this console does not take a terminal's sequences (virtual-terminal mode needs Windows 10 or "
              "later); run kovapply in a window (--window)";
      return false;
    }
    modes_saved_ = true;
    output_.Open(kStandardOutput, baud_);
    // The console of Windows 10 and Windows Terminal draw 24-bit colour; they are asked
    // nothing (a console puts its answers among the keys), whatever TERM says (Wine's
    // console keeps the terminal it draws on to itself).
    far_.colour_claim = "truecolor";
    // Wine's console keeps its own screen from the sequences and draws that on the
    // terminal it runs in; it takes the moves by sequence, and misplaces bare CR, LF and
    // BS and characters inserted. Windows' own takes both ways: the first for both.
    far_.plain_moves = true;
    far_.cp437 = cp437_;
    far_.here = !door_caller_;
    return true;
  }

  const FarTerminal& far() const override { return far_; }

  void MeasureSize(int& columns, int& rows) override {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(out_, &info)) return;
    columns = info.srWindow.Right - info.srWindow.Left + 1;
    rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  }

  // Keys as key events, resizes as events; no line editing, echo or quick-edit selection
  // (which would hold the output up while a mouse selects).
  void Enter(std::string_view sequence) override {
    SetConsoleMode(in_, ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS);
    output_.Write(sequence);
    entered_ = true;
  }

  void Leave() override {
    if (entered_) output_.WriteNow({});
    LeaveFromSignal();
  }

  void LeaveFromSignal() override {
    if (!entered_.exchange(false)) return;
    const char* leave = leave_sequence();
    WriteAll(kStandardOutput, leave, std::strlen(leave));
    if (modes_saved_) SetConsoleMode(in_, saved_input_mode_);
  }

  void Close() override {
    if (modes_saved_) SetConsoleMode(out_, saved_output_mode_);
  }

  void Write(std::string_view bytes) override {
    if (entered_) output_.Write(bytes);
  }
  void WriteNow(std::string_view bytes) override { output_.WriteNow(bytes); }
  void Flush() override { output_.Flush(); }
  bool ReadyForFrame() override { return entered_ && output_.Ready(); }

  bool WaitForInput(int timeout_ms) override {
    if (!entered_) {
      Sleep(static_cast<DWORD>(timeout_ms));
      return false;
    }
    return WaitForSingleObject(in_, static_cast<DWORD>(timeout_ms)) == WAIT_OBJECT_0;
  }

  void Read(std::string&) override {}  // keys come as keys

  void ReadKeys(std::vector<LineKey>& keys) override {
    DWORD waiting = 0;
    while (entered_ && GetNumberOfConsoleInputEvents(in_, &waiting) && waiting > 0) {
      std::array<INPUT_RECORD, 64> records;
      DWORD got = 0;
      if (!ReadConsoleInputW(in_, records.data(), static_cast<DWORD>(records.size()), &got) || got == 0) return;
      for (DWORD i = 0; i < got; ++i) {
        const INPUT_RECORD& record = records[i];
        if (record.EventType == KEY_EVENT) OnKey(record.Event.KeyEvent, keys);
        else if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) resized_ = true;
        else if (record.EventType == FOCUS_EVENT && !record.Event.FocusEvent.bSetFocus) ReleaseHeldKeys(keys);
      }
    }
  }

  bool hung_up() const override { return false; }  // a closed console says it by its event

  LineEvent TakeEvent() override {
    if (resized_ && entered_) {
      resized_ = false;
      return LineEvent::kResized;
    }
    return LineEvent::kNone;
  }

 private:
  // The PC key of a key event: its scan code (from the key's code where the console gives
  // none) and whether it is a grey key.
  static bool PcKeyOf(const KEY_EVENT_RECORD& key, PcKey& pc_key) {
    UINT scan = key.wVirtualScanCode;
    if (scan == 0) scan = MapVirtualKeyW(key.wVirtualKeyCode, MAPVK_VK_TO_VSC);
    if (scan == 0 || scan >= 0x80) return false;
    pc_key.scan = static_cast<uint8_t>(scan);
    pc_key.extended = (key.dwControlKeyState & ENHANCED_KEY) != 0;
    return true;
  }

  static size_t Index(const PcKey& key) { return key.scan + (key.extended ? 128u : 0u); }

  void OnKey(const KEY_EVENT_RECORD& key, std::vector<LineKey>& keys) {
    // Pause and Break: Ctrl-Break reaches the program as the end signal.
    if (key.wVirtualKeyCode == VK_PAUSE || key.wVirtualKeyCode == VK_CANCEL) return;
    PcKey pc_key;
    if (!PcKeyOf(key, pc_key)) return;
    const size_t index = Index(pc_key);
    if (!key.bKeyDown) {
      if (held_[index].scan == 0) return;
      keys.push_back({StrokeFor(held_[index]), false});
      held_[index] = {};
      return;
    }
    if (held_[index].scan != 0) return;  // the console's repeat: the keyboard makes its own
    const DWORD state = key.dwControlKeyState;
    const bool ctrl = (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
    const bool alt = (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
    PcKey sent = pc_key;
    int16_t layout_character = device::kNoLayoutCharacter;
    if (ctrl && !alt && pc_key.scan == device::scan::kC && !pc_key.extended) {
      sent = {device::scan::kBreak, true};  // Ctrl-C: Ctrl-Break, as in a terminal
    } else if (IsTypingKey(pc_key)) {
      const char32_t typed = key.uChar.UnicodeChar;
      // With Ctrl or Alt a chord, unless the layout gave a character for both (AltGr).
      const bool chord = (ctrl || alt) && !(ctrl && alt && typed >= 0x20);
      if (!chord) {
        if (typed == 0) return;  // a dead key: the character comes with the next key
        const int cp437 = device::UnicodeToCp437(typed);
        if (cp437 < 0) return;  // a character code page 437 does not have: the key does nothing
        layout_character = static_cast<int16_t>(cp437);
      }
    }
    held_[index] = sent;
    keys.push_back({StrokeFor(sent, layout_character), true});
  }

  void ReleaseHeldKeys(std::vector<LineKey>& keys) {
    for (PcKey& held : held_) {
      if (held.scan == 0) continue;
      keys.push_back({StrokeFor(held), false});
      held = {};
    }
  }

  bool cp437_, door_caller_;
  int64_t baud_;
  HANDLE in_ = INVALID_HANDLE_VALUE, out_ = INVALID_HANDLE_VALUE;
  DWORD saved_input_mode_ = 0, saved_output_mode_ = 0;
  bool modes_saved_ = false;
  FarTerminal far_;
  LineOutput output_;
  std::atomic<bool> entered_{false};
  bool resized_ = false;
  // For each key (scan code, +128 for the grey keys) the key it went down as, while held.
  std::array<PcKey, 256> held_ = {};
};

}  // namespace

bool InputIsTerminal() { return IsConsole(GetStdHandle(STD_INPUT_HANDLE)); }

bool TerminalHere() { return InputIsTerminal() && IsConsole(GetStdHandle(STD_OUTPUT_HANDLE)); }

std::unique_ptr<TerminalLine> MakeLineHere(bool cp437, bool door_caller, int64_t baud) {
  return std::make_unique<ConsoleLine>(cp437, door_caller, baud);
}

}  // namespace host
