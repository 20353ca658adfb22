/*
 * Runs the machine's one clock: NextEvent finds the earliest pending event, AdvanceToNextEvent
 * moves pc.now to it, and RunEvent carries it out. Each display frame takes two events, retrace
 * start and then frame end, and start_address_latched tells which comes next. Interrupt handlers
 * are called directly from RunEvent, so they may themselves wait and move the clock.
 */
#include "device/machine.h"

#include <algorithm>

#include "device/bios.h"
#include "device/bios_data.h"

namespace device {

Machine pc;

void PowerOn() {
  // Saved because assigning a fresh Machine clears the host pointer.
  HostLink* host = pc.host;
  pc = Machine{};
  pc.host = host;
  InstallBiosVectors();
  InitBiosData();
  bios::SetVideoMode(3);
}

void AttachHost(HostLink* host) { pc.host = host; }

Ticks Now() { return pc.now; }
int64_t FrameCount() { return pc.next_frame; }

bool RetraceActiveAt(Ticks t) {
  const Ticks in_frame = t % kDotsPerFrame;
  return in_frame >= kRetraceStartOffset && in_frame < kRetraceEndOffset;
}

namespace {

enum class Event { kRetraceStart, kFrame, kTimer, kKeyboard };

// The next event and its time; ties go to the timer, then the keyboard, then the display.
Event NextEvent(Ticks& when) {
  Event event = pc.start_address_latched ? Event::kFrame : Event::kRetraceStart;
  when = pc.start_address_latched ? RetraceEndTime(pc.next_frame) : RetraceStartTime(pc.next_frame);
  const Ticks keyboard = NextKeyboardEvent();
  // Using <= lets a later check win a tie, so the timer, tested last, beats both others.
  if (keyboard <= when) {
    event = Event::kKeyboard;
    when = keyboard;
  }
  const Ticks timer = PitTickTime(pc.pit_ticks + 1);
  if (timer <= when) {
    event = Event::kTimer;
    when = timer;
  }
  return event;
}

void RunEvent(Event event) {
  switch (event) {
    case Event::kRetraceStart:
      pc.vga.latched_start_address = pc.vga.crtc.start_address();
      pc.start_address_latched = true;
      break;
    case Event::kFrame: {
      pc.vga.latched_preset_row_scan = pc.vga.crtc.preset_row_scan();
      pc.start_address_latched = false;
      // Advanced before the call: in the first OnFrame, frame is 0 while FrameCount() already
      // returns 1.
      const int64_t frame = pc.next_frame++;
      if (pc.host) pc.host->OnFrame(frame);
      break;
    }
    case Event::kTimer:
      // Counted before the interrupt, so a handler that waits does not find the same tick due
      // again.
      ++pc.pit_ticks;
      RaiseInterrupt(0x08);
      break;
    case Event::kKeyboard:
      RunKeyboardEvent();
      break;
  }
}

}  // namespace

void AdvanceToNextEvent() {
  Ticks when = 0;
  Event event = NextEvent(when);
  if (pc.host) {
    pc.host->SyncTo(when);
    // The host may have pressed keys meanwhile; those come first.
    event = NextEvent(when);
  }
  // An event can be overdue; the clock must not run backwards to meet it.
  pc.now = std::max(pc.now, when);
  RunEvent(event);
}

void AdvanceTo(Ticks t) {
  for (;;) {
    Ticks when = 0;
    NextEvent(when);
    if (when > t) break;
    AdvanceToNextEvent();
  }
  if (pc.host) pc.host->SyncTo(t);
  // Keys the host pressed while syncing are due now or earlier: deliver them.
  for (Ticks when = 0; NextEvent(when), when <= t;) AdvanceToNextEvent();
  // A handler may have waited past t, and the clock then stays where it left it.
  pc.now = std::max(pc.now, t);
}

void AdvanceBy(Ticks duration) { AdvanceTo(pc.now + duration); }

void SetVector(uint8_t number, InterruptHandler handler) { pc.vectors[number] = handler; }
InterruptHandler GetVector(uint8_t number) { return pc.vectors[number]; }

void RaiseInterrupt(uint8_t number) {
  if (InterruptHandler handler = pc.vectors[number]) handler();
}

}  // namespace device
