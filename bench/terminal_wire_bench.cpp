// Bytes on the wire for a minute of the menu (4205 frames, the ticker and the meters
// moving), sent by our terminal painter and by ncurses (libncursesw) painting the same
// sequence of screens through its own optimizer to a pseudo-terminal, side by side in one
// run: in code page 437 (ncurses in an IBM437 locale, which this makes with localedef)
// and in UTF-8. Both in the 16 colours, both to an 80 x 25 screen already showing the
// menu; ncurses with xterm-256color's capabilities (insert and delete characters, erase
// and repeat characters, scrolling regions) at its defaults, told that the cursor may be
// left anywhere (it is hidden), and given each cell as it looks: a blank's foreground and
// blink and a full block's background are never seen, so they are not changes for it
// either (our painter passes over them too).
#include <benchmark/benchmark.h>
#include <curses.h>
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "bench/menu_setup.h"
#include "device/cp437.h"
#include "device/display_model.h"
#include "host/terminal/frame.h"
#include "host/terminal/painter.h"

namespace {

bench_support::NullHost host;
constexpr int kFramesAMinute = 4205;

// ncurses' colour number (0-15, the ANSI order) of a cell colour, as our 16-colour SGR has it.
short AnsiColour(uint32_t rgb, bool background) {
  const int sgr = std::stoi(host::ColourParameters(rgb, host::ColourDepth::k16, background));
  const int base = sgr % 10;
  return static_cast<short>(sgr >= 90 ? base + 8 : base);
}

// One cell of each kind that looks alike (host::LooksTheSame).
host::TerminalCell AsItLooks(host::TerminalCell cell) {
  if (cell.code == 0x20 || cell.code == 0x00 || cell.code == 0xFF) {
    cell.code = 0x20;
    cell.foreground = cell.background;
    cell.blink = false;
  } else if (cell.code == 0xDB) {
    cell.background = cell.foreground;
  }
  return cell;
}

// ncurses on a pseudo-terminal of 80 x 25; what it writes is read off the other side.
class Curses {
 public:
  bool Open(bool cp437) {
    struct winsize size = {};
    size.ws_row = device::kTextRows;
    size.ws_col = device::kTextColumns;
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return false;
    fcntl(master_, F_SETFL, O_NONBLOCK);
    if (cp437 && !MakeCp437Locale()) return false;
    if (!std::setlocale(LC_ALL, cp437 ? "en_US.IBM437" : "C.UTF-8")) return false;
    unsetenv("LINES");
    unsetenv("COLUMNS");
    out_ = fdopen(slave_, "w");
    in_ = fdopen(dup(slave_), "r");
    screen_ = newterm("xterm-256color", out_, in_);
    if (!screen_) return false;
    start_color();
    curs_set(0);
    leaveok(stdscr, TRUE);
    typeahead(-1);  // nobody types: no input checks in the middle of an update
    return true;
  }
  ~Curses() {
    if (screen_) {
      endwin();
      delscreen(screen_);
    }
    if (out_) std::fclose(out_);
    if (in_) std::fclose(in_);
    if (master_ >= 0) close(master_);
  }

  void Paint(const host::TerminalFrame& frame) {
    for (int row = 0; row < device::kTextRows; ++row) {
      for (int column = 0; column < device::kTextColumns; ++column) {
        const host::TerminalCell cell = AsItLooks(frame.at(row, column));
        const short fg = AnsiColour(cell.foreground, false), bg = AnsiColour(cell.background, true);
        const short pair = static_cast<short>(fg * 16 + bg + 1);
        if (!pairs_[pair]) {
          init_pair(pair, fg, bg);
          pairs_[pair] = true;
        }
        // The same glyph as our painter shows: code page 437's, the control codes' look-alikes.
        std::string glyph;
        host::AppendGlyph(glyph, cell.code, false);
        size_t at = 0;
        wchar_t wide[2] = {static_cast<wchar_t>(device::DecodeUtf8(glyph, at)), 0};
        cchar_t c;
        setcchar(&c, wide, cell.blink ? A_BLINK : A_NORMAL, pair, nullptr);
        mvadd_wch(row, column, &c);
      }
    }
    refresh();
  }

  // What ncurses has written since the last call.
  size_t Drain() {
    size_t bytes = 0;
    char buffer[65536];
    for (ssize_t n; (n = read(master_, buffer, sizeof buffer)) > 0;) bytes += static_cast<size_t>(n);
    return bytes;
  }

 private:
  static bool MakeCp437Locale() {
    static std::string path;
    if (path.empty()) {
      char dir[] = "/tmp/kovapply-locale-XXXXXX";
      if (!mkdtemp(dir)) return false;
      path = dir;
      const std::string command = "localedef -f IBM437 -i en_US " + path + "/en_US.IBM437 >/dev/null 2>&1";
      if (std::system(command.c_str()) != 0) return false;
    }
    setenv("LOCPATH", path.c_str(), 1);
    return true;
  }

  int master_ = -1, slave_ = -1;
  FILE* out_ = nullptr;
  FILE* in_ = nullptr;
  SCREEN* screen_ = nullptr;
  bool pairs_[257] = {};
};

// Argument 0: code page 437; 1: UTF-8.
void TerminalWireMinute(benchmark::State& state) {
  const bool cp437 = state.range(0) == 0;
  size_t ours = 0, theirs = 0, ours_first = 0, theirs_first = 0;
  for (auto _ : state) {
    bench_support::StartMenu(host);
    device::SetCursorShape(0x20, 0x20);
    for (int i = 0; i < 300; ++i) shell::RunMenuFrame();
    host::TerminalStyle style;
    style.depth = host::ColourDepth::k16;
    style.cp437 = cp437;
    style.synchronized = !cp437;  // as the terminal front end sends it
    style.cursor_shape = !cp437;
    host::TerminalPainter painter(style);
    Curses curses;
    if (!curses.Open(cp437)) {
      state.SkipWithError("ncurses could not be set up (localedef, a pseudo-terminal)");
      return;
    }
    device::DisplayModel display;
    host::TerminalFrame frame;
    std::string out;
    display.Sample();
    host::BuildTerminalFrame(display, frame);
    painter.Paint(frame, out);
    curses.Drain();  // ncurses' set-up
    curses.Paint(frame);
    ours_first = out.size();
    theirs_first = curses.Drain();
    for (int i = 0; i < kFramesAMinute; ++i) {
      shell::RunMenuFrame();
      display.Sample();
      host::BuildTerminalFrame(display, frame);
      out.clear();
      painter.Paint(frame, out);
      ours += out.size();
      curses.Paint(frame);
      theirs += curses.Drain();
    }
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["ours_bytes_a_minute"] = static_cast<double>(ours) / runs;
  state.counters["ncurses_bytes_a_minute"] = static_cast<double>(theirs) / runs;
  state.counters["ratio"] = static_cast<double>(ours) / static_cast<double>(theirs);
  state.counters["ours_first_screen"] = static_cast<double>(ours_first);
  state.counters["ncurses_first_screen"] = static_cast<double>(theirs_first);
  device::AttachHost(nullptr);
}
BENCHMARK(TerminalWireMinute)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
