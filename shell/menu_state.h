// The main menu's state, alive for the whole run.
#pragma once
#include <cstdint>

namespace shell {

extern uint16_t MenuSelection;   // the highlighted item, 1 to 5
extern uint8_t MenuKey;          // the key character the menu acts on next; "." for none
extern uint16_t TickerPosition;  // place (from 1) in the highlighted text of the next character

constexpr uint8_t kNoKeyWaiting = '.';

}  // namespace shell
