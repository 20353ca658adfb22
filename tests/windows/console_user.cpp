// Plays the person at a Windows console for make windows-test: starts kovapply.exe on a
// console of its own and types into it through the console's input (key events with scan
// codes, grey-key flags and the layout's characters, as a keyboard makes them), or sends
// the console's Ctrl-Break event. Exits with kovapply's exit code (3 when it did not end).
//   console_user form KOVAPPLY [ARGS...]        the form typed and saved, then the last item
//   console_user help KOVAPPLY [ARGS...]        the help page, the console's characters from
//                                               the start written to console.txt, then the end
//   console_user ctrl-c KOVAPPLY [ARGS...]      Ctrl-C typed at the menu
//   console_user ctrl-c-event KOVAPPLY [ARGS...] the console's Ctrl-C event at the menu (a
//                                               window's run or a headless one takes it)
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

HANDLE input = INVALID_HANDLE_VALUE;

// The console's events reach this process too: it stays.
BOOL WINAPI Stay(DWORD) { return TRUE; }

INPUT_RECORD KeyEvent(bool down, WORD vk, WORD scan, wchar_t character, DWORD state) {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  KEY_EVENT_RECORD& key = record.Event.KeyEvent;
  key.bKeyDown = down;
  key.wRepeatCount = 1;
  key.wVirtualKeyCode = vk;
  key.wVirtualScanCode = scan;
  key.uChar.UnicodeChar = character;
  key.dwControlKeyState = state;
  return record;
}

void Send(const std::vector<INPUT_RECORD>& records) {
  DWORD written = 0;
  WriteConsoleInputW(input, records.data(), static_cast<DWORD>(records.size()), &written);
}

// A key pressed and let go, with Shift or Ctrl held around it where asked.
void Press(WORD vk, WORD scan, wchar_t character, DWORD state = 0) {
  std::vector<INPUT_RECORD> records;
  if (state & SHIFT_PRESSED) records.push_back(KeyEvent(true, VK_SHIFT, 0x2A, 0, SHIFT_PRESSED));
  if (state & LEFT_CTRL_PRESSED) records.push_back(KeyEvent(true, VK_CONTROL, 0x1D, 0, LEFT_CTRL_PRESSED));
  records.push_back(KeyEvent(true, vk, scan, character, state));
  records.push_back(KeyEvent(false, vk, scan, character, state));
  if (state & LEFT_CTRL_PRESSED) records.push_back(KeyEvent(false, VK_CONTROL, 0x1D, 0, 0));
  if (state & SHIFT_PRESSED) records.push_back(KeyEvent(false, VK_SHIFT, 0x2A, 0, 0));
  Send(records);
}

void Enter() { Press(VK_RETURN, 0x1C, L'\r'); }
void Down() { Press(VK_DOWN, 0x50, 0, ENHANCED_KEY); }

// Text typed on a US keyboard; é on the key right of P, as a French-speaking Swiss
// keyboard has it (the layout's character, not the US one's).
void Type(const std::wstring& text) {
  for (const wchar_t c : text) {
    if (c == L'é') {
      Press(VK_OEM_1, 0x1A, c);
      continue;
    }
    const SHORT vk_and_shift = VkKeyScanW(c);
    const WORD vk = LOBYTE(vk_and_shift);
    Press(vk, static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC)), c, (HIBYTE(vk_and_shift) & 1) ? SHIFT_PRESSED : 0);
  }
}

void Field(const std::wstring& text) {
  Type(text);
  Enter();
}

// Keys go to the program at 35 a second: a group of them is given time to arrive, and the
// screen that follows time to come.
void Pause(int keys, int then_ms = 600) { Sleep(static_cast<DWORD>(keys * 1000 / 30 + then_ms)); }

void TypeTheForm() {
  Enter();  // the menu's first item: the form
  Pause(1, 1200);
  const wchar_t* first[] = {L"Zoé", L"None", L"Pat", L"01-02-75", L"Main St 1", L"12345", L"Oslo", L"555-0101", L"555-0102"};
  int keys = 0;
  for (const wchar_t* text : first) {
    Field(text);
    keys += static_cast<int>(wcslen(text)) + 1;
  }
  Type(L"y");
  Pause(keys + 1);
  keys = 0;
  for (const wchar_t* text : {L"The Pit", L"Zed", L"Nobody", L"555-0199", L"24h", L"14400"}) {
    Field(text);
    keys += static_cast<int>(wcslen(text)) + 1;
  }
  Type(L"Y");
  Pause(keys + 1);
  keys = 0;
  for (const wchar_t* text : {L"Void Crew", L"Coding", L"Because"}) {
    Field(text);
    keys += static_cast<int>(wcslen(text)) + 1;
  }
  Type(L"y");  // saved
  Pause(keys + 1, 1500);
  Press(VK_SPACE, 0x39, L' ');
  Pause(1, 1500);
  for (int i = 0; i < 4; ++i) Down();  // the last item: the end
  Enter();
}

// Room for all that a run of some seconds writes, from its first byte.
constexpr SHORT kBufferRows = 9000;

// The console's characters from its first row to the cursor, in UTF-8: where the console
// takes the virtual-terminal sequences as text (Wine's), they are what the program wrote.
void WriteConsoleCharacters(const char* path) {
  const HANDLE output = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(output, &info);
  const SHORT width = info.dwSize.X;
  std::wstring text;
  std::vector<wchar_t> row(static_cast<size_t>(width));
  for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
    DWORD read = 0;
    ReadConsoleOutputCharacterW(output, row.data(), static_cast<DWORD>(width), COORD{0, y}, &read);
    text.append(row.data(), y == info.dwCursorPosition.Y ? static_cast<size_t>(info.dwCursorPosition.X) : read);
  }
  CloseHandle(output);
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), n, nullptr, nullptr);
  std::ofstream(path, std::ios::binary) << utf8;
}

void LookAtTheHelp() {
  for (int i = 0; i < 3; ++i) Down();
  Enter();
  Pause(4, 2500);
  WriteConsoleCharacters("console.txt");
  Enter();
  Pause(1, 1500);
  for (int i = 0; i < 4; ++i) Down();
  Enter();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::fputs("usage: console_user form|help|ctrl-c|ctrl-c-event KOVAPPLY [ARGS...]\n", stderr);
    return 2;
  }
  const std::wstring mode = argv[1];
  std::wstring command;
  for (int i = 2; i < argc; ++i) command += (i > 2 ? L" " : L"") + (L"\"" + std::wstring(argv[i]) + L"\"");
  // A console of its own, which kovapply shares.
  FreeConsole();
  if (!AllocConsole()) {
    std::fprintf(stderr, "console_user: no console (%lu)\n", GetLastError());
    return 2;
  }
  SetConsoleCtrlHandler(Stay, TRUE);
  SetConsoleScreenBufferSize(GetStdHandle(STD_OUTPUT_HANDLE), COORD{80, kBufferRows});
  input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                      OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    std::fprintf(stderr, "console_user: cannot start kovapply (%lu)\n", GetLastError());
    return 2;
  }
  Sleep(3000);  // the start sequence, then the menu
  if (mode == L"form") TypeTheForm();
  else if (mode == L"help") LookAtTheHelp();
  else if (mode == L"ctrl-c") Press('C', 0x2E, 3, LEFT_CTRL_PRESSED);
  else GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);  // Wine generates no Ctrl-Break event
  DWORD code = 3;
  if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0) GetExitCodeProcess(process.hProcess, &code);
  else TerminateProcess(process.hProcess, 3);
  return static_cast<int>(code);
}
