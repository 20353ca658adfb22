// The whole run: the start sequence, the main menu and the end sequence.
#pragma once
#include "device/short_string.h"

namespace shell {

// The 20-character credit the end sequence bounces along row 1 (a blank at both ends).
extern const device::ShortString<20> CreditBanner;

[[noreturn]] void RunProgram();
void RunStartSequence();
[[noreturn]] void RunEndSequence();

}  // namespace shell
