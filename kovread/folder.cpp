#include "kovread/folder.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace kovread {

namespace {

// A name as a path: its bytes as they are, which on Windows are UTF-8 (the programs' code
// page there), not the C library's default narrow encoding.
std::filesystem::path PathOf(const std::string& name) { return std::u8string(name.begin(), name.end()); }

}  // namespace

bool IsFolder(const std::string& path) {
  struct stat info {};
  return path != "-" && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool FilesInFolder(const std::string& folder, std::vector<std::string>& files, std::string& error) {
  files.clear();
  DIR* entries = ::opendir(folder.c_str());
  if (!entries) {
    error = std::strerror(errno);
    return false;
  }
  const std::string prefix = folder.back() == '/' ? folder : folder + "/";
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(entries)) {
    if (entry->d_name[0] == '.') continue;  // hidden files, and a delivery still being written
    // Files only: a subfolder is not read, a FIFO or a device in a folder is not an
    // application (it could wait for ever or never end), and a symbolic link may lead to
    // a file elsewhere that nobody delivered (an inbox holds none: a call links a file in).
    std::error_code failed;
    const auto status = std::filesystem::symlink_status(PathOf(prefix + entry->d_name), failed);
    if (failed || !std::filesystem::is_regular_file(status)) continue;
    names.push_back(entry->d_name);
  }
  ::closedir(entries);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) files.push_back(prefix + name);
  return true;
}

}  // namespace kovread
