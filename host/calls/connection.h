// A caller's connection as the system has it: a socket, a pipe or a terminal, named by its
// descriptor; on Windows by a socket's or a pipe's handle, or 0, 1 and 2 for the standard
// input, output and error. Nothing here ever waits longer than it is asked to: the caller's
// line (host/calls/caller_line.h) and its output (host/calls/connection_output.h) are
// built on it. POSIX: host/calls/connection.cpp; Windows: connection_windows.cpp.
#pragma once
#include <cstddef>
#include <string>

namespace host {

enum class ConnectionKind { kSocket, kPipe, kOther };

ConnectionKind KindOf(int fd);
// A line a caller can be on: a terminal (a board's pseudo-terminal, a console), a pipe or a
// socket; not a file or a device such as /dev/null.
bool IsALine(int fd);

// Waits up to timeout_ms for the caller's input, or its end; true when a read would not wait.
bool WaitForConnection(int fd, int timeout_ms);
// Reads what has come, up to size bytes, without waiting: the count, 0 when nothing has
// come, -1 when the caller has gone (the end of input, a reset).
long ReadConnection(int fd, char* buffer, size_t size);
// Writes as much of data as the connection takes now: the count (0: none now), -1 when the
// caller has gone (a broken pipe, a reset). A socket is written without blocking and a
// pipe no more than it has room for. kind is the connection's, as KindOf gave it: a write
// asks the system no more than it must.
long WriteConnection(int fd, ConnectionKind kind, const char* data, size_t size);
// What the system holds for the caller as far as it tells (TCP's unsent bytes, a local
// socket's unread ones, a pipe's); 0 where it does not. kind as for WriteConnection.
int QueuedForCaller(int fd, ConnectionKind kind);

// The connection is not handed on to programs the run starts.
void KeepFromPrograms(int fd);

// A connection to a board's port (host:port) made within timeout_ms: its descriptor, or -1
// with a message.
int ConnectTo(const std::string& host, const std::string& port, int timeout_ms, std::string& error);

}  // namespace host
