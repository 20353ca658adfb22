// Every signal whose default action ends the process (SIGINT, SIGTERM, SIGHUP, SIGQUIT,
// SIGUSR1/2, SIGALRM, SIGXCPU, the real-time signals, ...) ends the program as Ctrl-Break
// does, but for the faults a program cannot go on after (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGTRAP, SIGSYS, SIGABRT), which a front end may catch to restore what it changed.
// SIGPIPE and SIGXFSZ are ignored: a closed pipe or a size limit fails the write instead.
// On Windows the console's events are the end signals: Ctrl-C, Ctrl-Break, closing the
// console, logging off and shutting down. The handlers go in first thing in main, so a
// signal during start-up is not lost; each front end takes the signal at its next wait and
// asks the program to end (host/core/real_time.h, EndRequest).
#pragma once

namespace host {

// sigaction with no flags: a system call the signal breaks into fails with EINTR, so a
// wait ends at once.
void SetSignalHandler(int signal, void (*handler)(int));
void InstallEndSignals();
// The last end signal that arrived (0 for none), cleared.
int TakeEndSignal();
// The end signal says the terminal is gone (SIGHUP; the console closed): nothing more can
// be shown there.
bool IsHangUp(int signal);
// Back to the default actions (a front end's Finish, so the shell's job control works again).
void RestoreEndSignals();

// The faults: handler for each (it gives the screen back, then ends the process by the
// signal), or the default actions again.
void CatchFaults(void (*handler)(int));
void ReleaseFaults();

}  // namespace host
