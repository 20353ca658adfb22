#include "host/end_signals.h"

#include <atomic>
#include <csignal>

namespace host {

namespace {

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP};
std::atomic<int> end_signal{0};

void OnEndSignal(int signal) { end_signal = signal; }

void SetHandler(int signal, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

}  // namespace

void InstallEndSignals() {
  for (int signal : kEndSignals) SetHandler(signal, OnEndSignal);
}

int TakeEndSignal() { return end_signal.exchange(0); }

void RestoreEndSignals() {
  for (int signal : kEndSignals) SetHandler(signal, SIG_DFL);
}

}  // namespace host
