#include <windows.h>

#include "host/core/front_end.h"

namespace host {

// A desktop the user sees: the window station of an interactive session (a service's or a
// remote shell's has none to show a window on).
bool HasDisplay() {
  USEROBJECTFLAGS flags{};
  const HWINSTA station = GetProcessWindowStation();
  if (!station || !GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, nullptr)) return true;
  return (flags.dwFlags & WSF_VISIBLE) != 0;
}

}  // namespace host
