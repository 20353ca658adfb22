#include "host/front_end.h"
namespace host {
std::unique_ptr<FrontEnd> MakeTerminal(const HostOptions&, std::string& error) {
  error = "this build has no terminal front end yet";
  return nullptr;
}
}  // namespace host
