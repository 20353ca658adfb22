// Stand-ins until the window and terminal front ends land.
#include "host/front_end.h"

namespace host {
std::unique_ptr<FrontEnd> MakeWindow(const HostOptions&, std::string& error) {
  error = "this build has no window front end yet";
  return nullptr;
}
std::unique_ptr<FrontEnd> MakeTerminal(const HostOptions&, std::string& error) {
  error = "this build has no terminal front end yet";
  return nullptr;
}
}  // namespace host
