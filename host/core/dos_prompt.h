// What the screen shows before the program starts: there is no earlier DOS session,
// so the host draws a prompt with the command that started the program.
#pragma once
#include <string>
#include <vector>

namespace host {
void ShowDosPrompt(const std::vector<std::string>& program_arguments);
}
