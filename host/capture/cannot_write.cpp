#include "host/capture/cannot_write.h"

#include <cerrno>
#include <cstring>

namespace host {

std::string CannotWrite(const std::string& path, int error_number) {
  std::string why;
  if (error_number == ENXIO) why = ": it is a FIFO that nothing reads";
  else if (error_number != 0) why = std::string(": ") + std::strerror(error_number);
  return "cannot write " + path + why;
}

}  // namespace host
