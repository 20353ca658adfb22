#include "host/core/dos_prompt.h"

#include <algorithm>

#include "device/bios.h"

namespace host {

namespace {
void Type(const std::string& text) {
  for (char c : text) device::bios::TeletypeOutput(static_cast<uint8_t>(c));
}
}  // namespace

void ShowDosPrompt(const std::vector<std::string>& program_arguments) {
  std::string command = "KOVAPPLY";
  for (const std::string& argument : program_arguments) {
    command += ' ';
    command += argument;
  }
  command.resize(std::min<size_t>(command.size(), 70));
  Type("\r\nC:\\>CD \\KOV\r\n\r\nC:\\KOV>");
  Type(command);
  Type("\r\n");
}

}  // namespace host
