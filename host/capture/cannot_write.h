// The words for an output file that could not be written.
#pragma once
#include <string>

namespace host {

// "cannot write PATH: " and the reason errno gives (a FIFO nobody reads named as such).
std::string CannotWrite(const std::string& path, int error_number);

}  // namespace host
