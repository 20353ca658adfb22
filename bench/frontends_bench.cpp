// Front-end costs on the menu: the rasterizer's time a frame against a plain copy of the
// 720 x 400 image, and the bytes the terminal painter writes a frame against the bytes
// of the changed cells alone and against a full repaint.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/menu_setup.h"
#include "device/snapshot.h"
#include "host/rasterizer.h"
#include "host/terminal_frame.h"
#include "host/terminal_painter.h"

namespace {

bench_support::NullHost host;

// The main menu as the program draws it, a few seconds in.
void StartMenu() {
  bench_support::StartMenu(host);
  device::SetCursorShape(0x20, 0x20);
  for (int i = 0; i < 300; ++i) shell::RunMenuFrame();
}

void RasterizeMenuFrame(benchmark::State& state) {
  StartMenu();
  device::DisplaySnapshot snapshot;
  device::TakeSnapshot(snapshot);
  host::Pixels pixels;
  for (auto _ : state) {
    host::Rasterize(snapshot, pixels);
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
  device::AttachHost(nullptr);
}
BENCHMARK(RasterizeMenuFrame)->Unit(benchmark::kMicrosecond);

void CopyScreenImage(benchmark::State& state) {
  host::Pixels from(static_cast<size_t>(host::kScreenWidth) * host::kScreenHeight, 0xFF123456u), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size() * sizeof from[0]);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(CopyScreenImage)->Unit(benchmark::kMicrosecond);

// Bytes of the glyphs of the cells that differ between two frames.
size_t ChangedCellBytes(const host::TerminalFrame& before, const host::TerminalFrame& after) {
  std::string glyphs;
  for (size_t i = 0; i < after.cells.size(); ++i)
    if (!host::LooksTheSame(before.cells[i], after.cells[i], true)) host::AppendGlyph(glyphs, after.cells[i].code, false);
  return glyphs.size();
}

void TerminalMenuFrame(benchmark::State& state) {
  StartMenu();
  host::TerminalStyle style;
  style.depth = static_cast<host::ColourDepth>(state.range(0));
  host::TerminalPainter painter(style);
  device::DisplaySnapshot snapshot;
  host::TerminalFrame frame, previous;
  std::string out;
  device::TakeSnapshot(snapshot);
  host::BuildTerminalFrame(snapshot, frame);
  painter.Paint(frame, out);
  const size_t full_repaint = out.size();
  size_t written = 0, changed = 0, frames = 0;
  for (auto _ : state) {
    shell::RunMenuFrame();
    previous = frame;
    device::TakeSnapshot(snapshot);
    host::BuildTerminalFrame(snapshot, frame);
    out.clear();
    painter.Paint(frame, out);
    written += out.size();
    changed += ChangedCellBytes(previous, frame);
    ++frames;
  }
  state.counters["bytes_a_frame"] = static_cast<double>(written) / static_cast<double>(frames);
  state.counters["changed_cell_bytes"] = static_cast<double>(changed) / static_cast<double>(frames);
  state.counters["full_repaint_bytes"] = static_cast<double>(full_repaint);
  device::AttachHost(nullptr);
}
// Arguments: 0 24-bit colour, 1 256 colours, 2 16 colours.
BENCHMARK(TerminalMenuFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
