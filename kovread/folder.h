// A folder given to kovread (an inbox) is read as the files in it: every visible file,
// in name order, which for an inbox is the order the applications came in.
#pragma once
#include <string>
#include <vector>

namespace kovread {

// True when path names a folder (following a link to one).
bool IsFolder(const std::string& path);
// The paths of the folder's files (not its subfolders, FIFOs, devices or symbolic links,
// not names that begin with "."), sorted by name. False with error set when the folder cannot be read.
bool FilesInFolder(const std::string& folder, std::vector<std::string>& files, std::string& error);

}  // namespace kovread
