// A caller's connection on Windows. A socket (a DOOR32 board's handle, --connect's, or the
// standard handles an inetd-like server gives) is read and written with Winsock: WSAPoll
// first, so neither recv nor send waits, and the board's socket keeps its own blocking
// mode. A socket handle that Winsock does not know in this process (Wine's inherited
// sockets: WSAENOTSOCK) is read and written as a file, with overlapped I/O: one read always
// pending, whose event is waited on. A pipe is looked into with PeekNamedPipe.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "host/calls/connection.h"

namespace host {

namespace {

enum class Way { kWinsock, kOverlapped, kPipe, kFile };

struct Channel {
  HANDLE handle = INVALID_HANDLE_VALUE;
  Way way = Way::kFile;
  // kOverlapped: the read in flight, and what it brought that is not taken yet.
  OVERLAPPED read{};
  bool reading = false;
  bool ended = false;
  std::vector<char> buffer = std::vector<char>(4096);
  size_t brought = 0, taken = 0;
};

std::map<int, Channel> channels;

HANDLE HandleOf(int fd) {
  if (fd == 0) return GetStdHandle(STD_INPUT_HANDLE);
  if (fd == 1) return GetStdHandle(STD_OUTPUT_HANDLE);
  if (fd == 2) return GetStdHandle(STD_ERROR_HANDLE);
  return reinterpret_cast<HANDLE>(static_cast<intptr_t>(fd));
}

void StartWinsock() {
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  (void)started;
}

bool WinsockKnows(HANDLE handle) {
  StartWinsock();
  int type = 0, length = sizeof type;
  return getsockopt(reinterpret_cast<SOCKET>(handle), SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type),
                    &length) == 0;
}

Channel& ChannelOf(int fd) {
  auto found = channels.find(fd);
  if (found != channels.end()) return found->second;
  Channel& channel = channels[fd];
  channel.handle = HandleOf(fd);
  if (WinsockKnows(channel.handle)) {
    channel.way = Way::kWinsock;
  } else if (GetFileType(channel.handle) == FILE_TYPE_PIPE) {
    DWORD available = 0;
    // A pipe answers PeekNamedPipe; a socket this process's Winsock does not know does not.
    channel.way = PeekNamedPipe(channel.handle, nullptr, 0, nullptr, &available, nullptr) ? Way::kPipe
                                                                                           : Way::kOverlapped;
  }
  if (channel.way == Way::kOverlapped) channel.read.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return channel;
}

SOCKET SocketOf(const Channel& channel) { return reinterpret_cast<SOCKET>(channel.handle); }

// kOverlapped: a read in flight (started when none is), and whether what it brought is there.
bool OverlappedReady(Channel& channel, DWORD timeout_ms) {
  if (channel.ended || channel.taken < channel.brought) return true;
  if (!channel.reading) {
    ResetEvent(channel.read.hEvent);
    channel.brought = channel.taken = 0;
    DWORD n = 0;
    if (ReadFile(channel.handle, channel.buffer.data(), static_cast<DWORD>(channel.buffer.size()), &n, &channel.read)) {
      channel.brought = n;
      channel.ended = n == 0;
      return true;
    }
    if (GetLastError() != ERROR_IO_PENDING) {
      channel.ended = true;
      return true;
    }
    channel.reading = true;
  }
  if (WaitForSingleObject(channel.read.hEvent, timeout_ms) != WAIT_OBJECT_0) return false;
  DWORD n = 0;
  channel.reading = false;
  if (!GetOverlappedResult(channel.handle, &channel.read, &n, FALSE) || n == 0) channel.ended = true;
  channel.brought = n;
  return true;
}

// kOverlapped: a write, waited for (a socket's buffer takes a frame at once).
long OverlappedWrite(Channel& channel, const char* data, size_t size) {
  OVERLAPPED write{};
  write.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  DWORD n = 0;
  BOOL done = WriteFile(channel.handle, data, static_cast<DWORD>(size), &n, &write);
  if (!done && GetLastError() == ERROR_IO_PENDING) done = GetOverlappedResult(channel.handle, &write, &n, TRUE);
  CloseHandle(write.hEvent);
  return done ? static_cast<long>(n) : -1;
}

std::string Message(DWORD error) {
  char* text = nullptr;
  FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  if (!text) return "error " + std::to_string(error);
  std::string message = text;
  LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
    message.pop_back();
  return message;
}

}  // namespace

ConnectionKind KindOf(int fd) {
  const Channel& channel = ChannelOf(fd);
  if (channel.way == Way::kWinsock || channel.way == Way::kOverlapped) return ConnectionKind::kSocket;
  if (channel.way == Way::kPipe) return ConnectionKind::kPipe;
  return ConnectionKind::kOther;
}

bool IsALine(int fd) {
  DWORD mode = 0;
  return KindOf(fd) != ConnectionKind::kOther || GetConsoleMode(HandleOf(fd), &mode);
}

bool WaitForConnection(int fd, int timeout_ms) {
  Channel& channel = ChannelOf(fd);
  switch (channel.way) {
    case Way::kWinsock: {
      WSAPOLLFD input{SocketOf(channel), POLLRDNORM, 0};
      return WSAPoll(&input, 1, timeout_ms) > 0;
    }
    case Way::kOverlapped:
      return OverlappedReady(channel, static_cast<DWORD>(timeout_ms));
    case Way::kPipe: {
      // An anonymous pipe has nothing to wait on: looked into each millisecond.
      const ULONGLONG until = GetTickCount64() + static_cast<ULONGLONG>(timeout_ms);
      for (;;) {
        DWORD available = 0;
        if (!PeekNamedPipe(channel.handle, nullptr, 0, nullptr, &available, nullptr) || available > 0) return true;
        if (GetTickCount64() >= until) return false;
        Sleep(1);
      }
    }
    case Way::kFile:
      return WaitForSingleObject(channel.handle, static_cast<DWORD>(timeout_ms)) == WAIT_OBJECT_0;
  }
  return false;
}

long ReadConnection(int fd, char* buffer, size_t size) {
  Channel& channel = ChannelOf(fd);
  switch (channel.way) {
    case Way::kWinsock: {
      WSAPOLLFD input{SocketOf(channel), POLLRDNORM, 0};
      if (WSAPoll(&input, 1, 0) <= 0) return 0;
      const int n = recv(SocketOf(channel), buffer, static_cast<int>(std::min<size_t>(size, 1 << 20)), 0);
      if (n > 0) return n;
      if (n == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) return 0;
      return -1;  // the end of input, or a reset: the caller has gone
    }
    case Way::kOverlapped: {
      if (!OverlappedReady(channel, 0)) return 0;
      if (channel.taken >= channel.brought) return channel.ended ? -1 : 0;
      const size_t n = std::min(size, channel.brought - channel.taken);
      std::copy_n(channel.buffer.data() + channel.taken, n, buffer);
      channel.taken += n;
      return static_cast<long>(n);
    }
    case Way::kPipe: {
      DWORD available = 0;
      if (!PeekNamedPipe(channel.handle, nullptr, 0, nullptr, &available, nullptr)) return -1;
      if (available == 0) return 0;
      DWORD n = 0;
      if (!ReadFile(channel.handle, buffer, static_cast<DWORD>(std::min<size_t>(size, available)), &n, nullptr))
        return -1;
      return static_cast<long>(n);
    }
    case Way::kFile: {
      DWORD n = 0;
      if (!ReadFile(channel.handle, buffer, static_cast<DWORD>(size), &n, nullptr) || n == 0) return -1;
      return static_cast<long>(n);
    }
  }
  return -1;
}

// The channel knows its way: the kind KindOf gave is not needed here.
long WriteConnection(int fd, ConnectionKind, const char* data, size_t size) {
  Channel& channel = ChannelOf(fd);
  switch (channel.way) {
    case Way::kWinsock: {
      WSAPOLLFD output{SocketOf(channel), POLLWRNORM, 0};
      const int ready = WSAPoll(&output, 1, 0);
      if (ready < 0 || (output.revents & (POLLERR | POLLHUP | POLLNVAL))) return -1;
      if (ready == 0) return 0;
      const int n = send(SocketOf(channel), data, static_cast<int>(std::min<size_t>(size, 1 << 20)), 0);
      if (n >= 0) return n;
      return WSAGetLastError() == WSAEWOULDBLOCK ? 0 : -1;
    }
    case Way::kOverlapped:
      return OverlappedWrite(channel, data, size);
    case Way::kPipe:
    case Way::kFile: {
      DWORD n = 0;
      if (!WriteFile(channel.handle, data, static_cast<DWORD>(size), &n, nullptr)) return -1;
      return static_cast<long>(n);
    }
  }
  return -1;
}

// Windows tells no socket's unsent bytes; a pipe's are its reader's to know.
int QueuedForCaller(int, ConnectionKind) { return 0; }

void KeepFromPrograms(int fd) { SetHandleInformation(HandleOf(fd), HANDLE_FLAG_INHERIT, 0); }

int ConnectTo(const std::string& host, const std::string& port, int timeout_ms, std::string& error) {
  StartWinsock();
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;  // nothing looked up
  addrinfo* found = nullptr;
  if (const int failed = getaddrinfo(host.c_str(), port.c_str(), &hints, &found); failed != 0) {
    error = Message(static_cast<DWORD>(failed));
    return -1;
  }
  const SOCKET made = WSASocketW(found->ai_family, SOCK_STREAM, IPPROTO_TCP, nullptr, 0,
                                 WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
  if (made == INVALID_SOCKET) {
    error = Message(static_cast<DWORD>(WSAGetLastError()));
    freeaddrinfo(found);
    return -1;
  }
  u_long nonblocking = 1;
  ioctlsocket(made, FIONBIO, &nonblocking);
  int failure = connect(made, found->ai_addr, static_cast<int>(found->ai_addrlen)) == 0 ? 0 : WSAGetLastError();
  freeaddrinfo(found);
  if (failure == WSAEWOULDBLOCK) {
    WSAPOLLFD ready{made, POLLWRNORM, 0};
    int length = sizeof failure;
    if (WSAPoll(&ready, 1, timeout_ms) <= 0) failure = WSAETIMEDOUT;
    else if (getsockopt(made, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&failure), &length) != 0)
      failure = WSAGetLastError();
  }
  if (failure != 0) {
    closesocket(made);
    error = Message(static_cast<DWORD>(failure));
    return -1;
  }
  // Blocking again, as a board's socket is; each frame goes out at once.
  nonblocking = 0;
  ioctlsocket(made, FIONBIO, &nonblocking);
  const BOOL on = TRUE;
  setsockopt(made, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
  return static_cast<int>(made);
}

}  // namespace host
