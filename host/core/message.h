// What the host says to the person who runs it: one line on standard error. Whatever a
// message holds (a file name, an option, a terminal's or a display's name) is shown
// escaped, so no byte of it acts on the terminal it is read on.
#pragma once
#include <string>

namespace host {

// Text as a message can show it: control bytes, a backslash and bytes that are not UTF-8
// escaped as \xNN.
std::string Printable(const std::string& text);

// Text with nothing in it that acts on a terminal: as Printable, but a backslash stays
// (so that a message may hold a Printable part).
std::string Harmless(const std::string& text);

// "kovapply: message" on standard error, the message made harmless.
void Say(const std::string& message);

}  // namespace host
