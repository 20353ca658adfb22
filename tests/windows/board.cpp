// Plays a board for make windows-test: takes one caller on a TCP port of 127.0.0.1, writes
// DOOR32.SYS (comm type 2) with the caller's socket handle in the node's directory, and
// runs the door there with the socket inherited, as Windows boards run DOOR32 doors. It
// keeps its own handle until the door has ended, as a board does, and exits with the
// door's exit code.
//   board PORT NODE_DIR DOOR [ARGS...]   (the door is started as DOOR --door DOOR32.SYS ARGS...)
//   board --stdio PORT NODE_DIR PROGRAM [ARGS...]
//       as an inetd-like server runs a program instead: the socket is its standard input,
//       output and error, and no dropfile is written
#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

int wmain(int argc, wchar_t** argv) {
  const bool stdio = argc > 1 && std::wstring(argv[1]) == L"--stdio";
  if (stdio) {
    --argc;
    ++argv;
  }
  if (argc < 4) {
    std::fputs("usage: board PORT NODE_DIR DOOR [ARGS...]\n", stderr);
    return 2;
  }
  WSADATA winsock;
  WSAStartup(MAKEWORD(2, 2), &winsock);
  const SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(_wtoi(argv[1])));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 1) != 0) {
    std::fprintf(stderr, "board: cannot listen (%d)\n", WSAGetLastError());
    return 2;
  }
  std::puts("listening");
  std::fflush(stdout);
  const SOCKET caller = accept(listener, nullptr, nullptr);
  if (caller == INVALID_SOCKET) {
    std::fprintf(stderr, "board: no caller (%d)\n", WSAGetLastError());
    return 2;
  }
  SetHandleInformation(reinterpret_cast<HANDLE>(caller), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  const std::wstring node = argv[2];
  // Comm type, handle, baud, the board, the user's number, real name, handle, level,
  // minutes left, emulation (1: ANSI), node.
  if (!stdio)
    std::ofstream(std::filesystem::path(node) / L"DOOR32.SYS", std::ios::binary)
      << "2\r\n" << static_cast<unsigned long long>(caller) << "\r\n38400\r\nMystic 1.12 A47\r\n17\r\nZed Kool\r\n"
      << "zed\r\n20\r\n45\r\n1\r\n3\r\n";
  std::wstring command = L"\"" + std::wstring(argv[3]) + (stdio ? L"\"" : L"\" --door DOOR32.SYS");
  for (int i = 4; i < argc; ++i) command += L" \"" + std::wstring(argv[i]) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (stdio) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = startup.hStdOutput = startup.hStdError = reinterpret_cast<HANDLE>(caller);
  }
  PROCESS_INFORMATION door{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, node.c_str(), &startup, &door)) {
    std::fprintf(stderr, "board: cannot start the door (%lu)\n", GetLastError());
    return 2;
  }
  DWORD code = 3;
  if (WaitForSingleObject(door.hProcess, 120000) == WAIT_OBJECT_0) GetExitCodeProcess(door.hProcess, &code);
  else TerminateProcess(door.hProcess, 3);
  closesocket(caller);
  return static_cast<int>(code);
}
