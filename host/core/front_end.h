// A front end shows the machine's display to a person (or a file) and feeds it keys.
// The program never knows which one runs it.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "device/machine.h"
#include "host/core/key_script.h"
#include "host/core/options.h"

namespace host {

class FrontEnd : public device::HostLink {
 public:
  // Before the program runs; false with a message when the front end cannot start.
  virtual bool Start(std::string& error) = 0;
  // On every way out (an exit step, the last one to run): restores what the host had.
  virtual void Finish() = 0;
};

// A display is named (DISPLAY or WAYLAND_DISPLAY), or on Windows the session has a desktop
// the user sees: a window could be opened there.
bool HasDisplay();

// No window, no terminal, no audio device: keys from the script, time as fast as it runs.
std::unique_ptr<FrontEnd> MakeHeadless(const HostOptions& options, KeyScript script);

}  // namespace host
