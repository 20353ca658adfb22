// What every Windows program of ours sets up before main (a static object; the object
// library is linked into each program):
// - files are bytes as on Linux: every file the program opens, and the standard input,
//   output and error, in binary mode (no CR LF for a line's end, no Ctrl-Z as the end of a
//   file), so that records, dumps and kovread's output are the same bytes everywhere;
// - a console shows UTF-8, the programs' text: its output code page is UTF-8 for the run,
//   and the one it had is put back at the end (the console is the shell's too).
#include <fcntl.h>
#include <io.h>
#include <stdlib.h>
#include <windows.h>

namespace {

UINT console_code_page = 0;  // the console's own, while ours is set

void RestoreConsoleCodePage() { SetConsoleOutputCP(console_code_page); }

const bool started = [] {
  _fmode = _O_BINARY;  // the mode of every file opened from now on
  _setmode(0, _O_BINARY);
  _setmode(1, _O_BINARY);
  _setmode(2, _O_BINARY);
  const UINT code_page = GetConsoleOutputCP();  // 0: no console
  if (code_page != 0 && code_page != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
    console_code_page = code_page;
    atexit(RestoreConsoleCodePage);
  }
  return true;
}();

}  // namespace
