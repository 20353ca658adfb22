#include "host/core/end_signals.h"

#include <atomic>
#include <csignal>

namespace host {

namespace {

// The signals that end a process by default and are no fault of its own.
constexpr int kEndSignals[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGUSR1, SIGUSR2,  SIGALRM, SIGTERM, SIGXCPU,
                               SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT};
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
std::atomic<int> end_signal{0};

void OnEndSignal(int signal) { end_signal = signal; }

template <typename Each>
void ForEachEndSignal(Each each) {
  for (int signal : kEndSignals) each(signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) each(signal);
}

}  // namespace

void SetSignalHandler(int signal, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

void InstallEndSignals() {
  ForEachEndSignal([](int signal) { SetSignalHandler(signal, OnEndSignal); });
  SetSignalHandler(SIGPIPE, SIG_IGN);
  SetSignalHandler(SIGXFSZ, SIG_IGN);
}

int TakeEndSignal() { return end_signal.exchange(0); }

bool IsHangUp(int signal) { return signal == SIGHUP; }

void RestoreEndSignals() {
  ForEachEndSignal([](int signal) { SetSignalHandler(signal, SIG_DFL); });
}

void CatchFaults(void (*handler)(int)) {
  for (int signal : kFaultSignals) SetSignalHandler(signal, handler);
}

void ReleaseFaults() {
  for (int signal : kFaultSignals) SetSignalHandler(signal, SIG_DFL);
}

}  // namespace host
