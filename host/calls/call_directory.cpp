#include "host/calls/call_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace host {

bool EnterCallDirectory(std::string& path, std::string& error) {
  const char* tmp = std::getenv("TMPDIR");
  std::string base = tmp && *tmp == '/' ? tmp : "/tmp";
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  std::vector<char> name(base.begin(), base.end());
  const std::string suffix = "/kovapply-call-XXXXXX";
  name.insert(name.end(), suffix.begin(), suffix.end());
  name.push_back('\0');
  if (!mkdtemp(name.data())) {  // mode 0700
    error = "cannot make a directory for the call in " + base + ": " + std::strerror(errno);
    return false;
  }
  path = name.data();
  if (chdir(path.c_str()) != 0) {
    error = "cannot enter " + path + ": " + std::strerror(errno);
    rmdir(path.c_str());
    return false;
  }
  return true;
}

bool RemoveCallDirectory(const std::string& path) {
  const int folder = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) return false;
  // The program makes files only (APPLY.KOV and its save's temporary files).
  if (DIR* entries = fdopendir(dup(folder))) {
    std::vector<std::string> names;
    while (const dirent* entry = readdir(entries))
      if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) names.push_back(entry->d_name);
    closedir(entries);
    for (const std::string& name : names) unlinkat(folder, name.c_str(), 0);
  }
  close(folder);
  return rmdir(path.c_str()) == 0;
}

}  // namespace host
