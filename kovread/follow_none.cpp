// kovread --follow where no way to watch a folder is built in yet (Windows, for now): says
// so, as a folder that cannot be followed is said, and ends with 2.
#include "kovread/follow.h"

#include "kovread/record_text.h"

namespace kovread {

int Follow(const Options& options, std::FILE*, std::FILE* err) {
  std::fprintf(err, "kovread: %s: cannot follow: not on this system yet\n", PrintableName(options.files.front()).c_str());
  return 2;
}

}  // namespace kovread
