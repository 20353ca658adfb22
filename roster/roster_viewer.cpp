// The smooth-scrolling roster viewer: the roster is drawn below the visible screen and
// the display glides down onto it, scrolls with inertia under the viewer's own keyboard
// handler, and glides back to the untouched menu screen on Enter or Esc. One
// SetFineScroll a frame paces everything.
#include "roster/roster_viewer.h"

#include <cstdint>
#include <limits>

#include "device/display.h"
#include "device/scan_codes.h"
#include "roster/fine_scroll.h"
#include "roster/keyboard_handler.h"
#include "roster/roster_render.h"
#include "roster/roster_table.h"
#include "roster/scroll_state.h"

namespace roster {

uint16_t ScrollPosition = 0;

namespace {

constexpr uint8_t kKeyboardVector = 0x09;
constexpr uint16_t kBlackPageOffset = 4000;
constexpr int16_t kGlideDistance = 400;  // one screen of scan lines

constexpr int16_t kArrowSpeedLimit = 48;  // six scan lines a frame
constexpr int16_t kCoastStep = 5;
constexpr int16_t kKeyFrames = 3;  // frames a key taken acts on

int16_t Add(int16_t a, int b) { return static_cast<int16_t>(a + b); }

// From the menu screen (0) through the black page down to target, one frame a step:
// accelerate for a screen, cruise to a screen before the target, brake onto it. q is
// signed and compared with target - 400 and target as unsigned 16-bit values.
void GlideIn(uint16_t target) {
  int16_t v = 0;
  int16_t q = 0;
  do {
    SetFineScroll(static_cast<uint16_t>(q));
    ++v;
    q = Add(q, v / 7);
  } while (!(q >= kGlideDistance));
  do {
    SetFineScroll(static_cast<uint16_t>(q));
    q = Add(q, v / 7);
  } while (!(q >= static_cast<uint16_t>(target - kGlideDistance)));
  do {
    SetFineScroll(static_cast<uint16_t>(q));
    --v;
    q = Add(q, v / 7);
  } while (!(q >= target || v == 0));
  SetFineScroll(target);
}

// The same moves in reverse, from target back up to the menu screen.
void GlideOut(uint16_t target) {
  int16_t v = 0;
  int16_t q = static_cast<int16_t>(target);
  do {
    SetFineScroll(static_cast<uint16_t>(q));
    --v;
    q = Add(q, v / 7);
  } while (!(q <= static_cast<uint16_t>(target - kGlideDistance)));
  do {
    SetFineScroll(static_cast<uint16_t>(q));
    q = Add(q, v / 7);
  } while (!(q <= kGlideDistance));
  do {
    SetFineScroll(static_cast<uint16_t>(q));
    ++v;
    q = Add(q, v / 7);
  } while (!(q <= 0 || v == 0));
  SetFineScroll(0);
}

// PgUp and PgDn have no speed bound of their own: a key held for minutes would run the
// 16-bit speed over, so it saturates at the 16-bit limits instead of wrapping round.
int16_t SaturatingAdd(int16_t v, int delta) {
  const int sum = v + delta;
  if (sum > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
  if (sum < std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
  return static_cast<int16_t>(sum);
}

// The interactive phase: a key taken acts on three frames in a row, without one the list
// coasts to a stop; ends after the frame in which Enter or Esc was taken.
void ScrollList() {
  int16_t velocity = 0;
  int16_t hold_frames = 0;
  uint8_t current_key = 0;
  const int32_t last_position = (int32_t{RosterLineCount} + 24) * 16;
  for (;;) {
    if (hold_frames > 0 || LastScanCode != 0) {
      // Read, then cleared with interrupts left on: a code arriving in between is lost.
      if (LastScanCode != 0) {
        current_key = LastScanCode;
        LastScanCode = 0;
        hold_frames = kKeyFrames;
      }
      switch (current_key) {
        case device::scan::kUp:
          if (velocity > -kArrowSpeedLimit) --velocity;
          break;
        case device::scan::kDown:
          if (velocity < kArrowSpeedLimit) ++velocity;
          break;
        case device::scan::kPgDn:
          velocity = SaturatingAdd(velocity, 3);
          break;
        case device::scan::kPgUp:
          velocity = SaturatingAdd(velocity, -3);
          break;
        default:
          break;
      }
      --hold_frames;
    } else if (velocity > 0) {
      velocity = Add(velocity, -kCoastStep);
    } else if (velocity < 0) {
      velocity = Add(velocity, kCoastStep);
    }
    const int32_t s = int32_t{ScrollPosition} + velocity / 8;
    if (s < kRosterTopPosition) ScrollPosition = kRosterTopPosition;
    else if (s > last_position) ScrollPosition = static_cast<uint16_t>(last_position);
    else ScrollPosition = static_cast<uint16_t>(s);
    SetFineScroll(ScrollPosition);
    if (current_key == device::scan::kEnter || current_key == device::scan::kEsc) break;
  }
}

}  // namespace

void RunRosterViewer() {
  // Both typematic calls are made while the BIOS handler holds vector 9.
  device::SetTypematic(0, 0);  // 250 ms, 30 a second
  const device::InterruptHandler saved_handler = device::GetInterruptVector(kKeyboardVector);
  device::SetInterruptVector(kKeyboardVector, KeyboardInterruptHandler);

  ClearTextPage(kBlackPageOffset);
  // Entry i goes to text row i + 50: entry 1 starts at byte 8000, below two screens.
  for (int16_t i = 1; i <= RosterLineCount; ++i) RenderRosterLine(static_cast<int16_t>(i + 50), RosterEntry(i));

  GlideIn(ScrollPosition);
  ScrollList();
  GlideOut(ScrollPosition);

  device::SetInterruptVector(kKeyboardVector, saved_handler);
  device::SetTypematic(1, 12);  // 500 ms, 10 a second
}

}  // namespace roster
