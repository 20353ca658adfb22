// Reading a dropfile on Windows, which has no FIFO in a file's place: a plain file, read
// whole (its name UTF-8, the programs' code page there).
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/calls/dropfile.h"

namespace host {

bool ReadDropfileText(const std::string& path, size_t most, std::string& text, std::string& error) {
  struct _stat64 info {};
  if (::_stat64(path.c_str(), &info) == 0 && (info.st_mode & _S_IFMT) != _S_IFREG) {
    error = "the dropfile " + path + " is not a file";
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    error = "cannot read the dropfile " + path + ": " + std::strerror(errno);
    return false;
  }
  text.assign(most, '\0');
  text.resize(std::fread(text.data(), 1, text.size(), file));
  std::fclose(file);
  return true;
}

}  // namespace host
