// Opening a file the run writes (a dump, a screenshot, the WAV), never hanging: a FIFO
// that nobody reads is refused at once (ENXIO) instead of waiting for a reader for ever.
#pragma once
#include <cstdio>
#include <string>

namespace host {

// Created or truncated for writing in binary; null with errno set when it cannot be.
std::FILE* OpenOutputFile(const std::string& path);
// Before a run, whether a file written at its end can be: a plain file is created (or
// emptied) now; a FIFO or a device is not opened (that would end a reader's input), only
// asked whether it may be written. False with errno set.
bool CheckOutputFile(const std::string& path);

}  // namespace host
