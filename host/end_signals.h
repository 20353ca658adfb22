// SIGINT, SIGTERM and SIGHUP end the program as Ctrl-Break does. The handlers go in first
// thing in main, so a signal during start-up is not lost; each front end takes the signal
// at its next wait and asks the program to end (host/real_time.h, EndRequest).
#pragma once

namespace host {

void InstallEndSignals();
// The last end signal that arrived (0 for none), cleared.
int TakeEndSignal();
// Back to the default actions (a front end's Finish, so the shell's job control works again).
void RestoreEndSignals();

}  // namespace host
