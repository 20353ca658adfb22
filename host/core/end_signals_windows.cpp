// The end signals on Windows: the console's events. Ctrl-C and Ctrl-Break are taken as
// SIGINT is elsewhere, closing the console as SIGHUP, logging off and shutting down as
// SIGTERM; the faults are the C runtime's signals.
#include <windows.h>

#include <atomic>
#include <csignal>

#include "host/core/end_signals.h"

namespace host {

namespace {

// What TakeEndSignal gives for each event: the number of the POSIX signal it stands for.
constexpr int kInterrupt = SIGINT;
constexpr int kBreak = SIGBREAK;
constexpr int kConsoleClosed = 1;  // SIGHUP's number
constexpr int kTerminate = SIGTERM;
// The process is ended when the handler of a closing console returns, and by force five
// seconds after the event: meanwhile the program ends the run (a second at most).
constexpr DWORD kWaitForTheEnd = 4500;

constexpr int kFaultSignals[] = {SIGSEGV, SIGFPE, SIGILL, SIGABRT};
std::atomic<int> end_signal{0};

// Runs on a thread the system starts for the event.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
      end_signal = kInterrupt;
      return TRUE;
    case CTRL_BREAK_EVENT:
      end_signal = kBreak;
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      end_signal = event == CTRL_CLOSE_EVENT ? kConsoleClosed : kTerminate;
      Sleep(kWaitForTheEnd);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void SetSignalHandler(int signal, void (*handler)(int)) { std::signal(signal, handler); }

void InstallEndSignals() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

int TakeEndSignal() { return end_signal.exchange(0); }

bool IsHangUp(int signal) { return signal == kConsoleClosed; }

void RestoreEndSignals() { SetConsoleCtrlHandler(OnConsoleEvent, FALSE); }

void CatchFaults(void (*handler)(int)) {
  for (int signal : kFaultSignals) std::signal(signal, handler);
}

void ReleaseFaults() {
  for (int signal : kFaultSignals) std::signal(signal, SIG_DFL);
}

}  // namespace host
