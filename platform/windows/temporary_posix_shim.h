// TEMPORARY, Windows build only, until the output files are opened through platform/: the
// POSIX names host/capture/output_file.cpp uses that MinGW-w64 lacks, force-included into
// that one file, so that host/capture/ compiles whole. O_NONBLOCK, there so that a FIFO
// nobody reads is refused instead of waited on, is nothing here (Windows has no FIFO in a
// file's place), and fcntl does nothing.
#pragma once
#include <fcntl.h>

#define O_CLOEXEC _O_NOINHERIT
#define O_NONBLOCK 0
#define F_GETFL 3
#define F_SETFL 4

inline int fcntl(int, int, ...) { return 0; }
