// Output files on Windows, which has no FIFO in a file's place (a named pipe with no reader
// refuses the open at once), so a plain open never waits. Names are UTF-8, the programs'
// code page there.
#include <io.h>
#include <sys/stat.h>

#include "host/capture/output_file.h"

namespace host {

std::FILE* OpenOutputFile(const std::string& path) { return std::fopen(path.c_str(), "wb"); }

bool CheckOutputFile(const std::string& path) {
  struct _stat64 info {};
  constexpr int kMayWrite = 2;
  if (::_stat64(path.c_str(), &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFCHR)
    return ::_access(path.c_str(), kMayWrite) == 0;  // a device (NUL): not opened
  std::FILE* file = OpenOutputFile(path);
  if (!file) return false;
  return std::fclose(file) == 0;
}

}  // namespace host
