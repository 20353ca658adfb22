// Front-end costs on the menu: the rasterizer's time a frame against a plain copy of the
// 720 x 400 image, and the bytes the terminal painter writes a frame against the bytes
// of the changed cells alone and against a full repaint.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/menu_setup.h"
#include "device/display_model.h"
#include "host/pixels/rasterizer.h"
#include "host/terminal/frame.h"
#include "host/terminal/painter.h"
#include "host/pixels/window_scaler.h"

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
  device::DisplayModel snapshot;
  snapshot.Sample();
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

// The window's scaling (960 x 720; the argument: 0 sharp, the default, 1 smooth) of the
// areas that change from frame to frame on the menu, over 200 frames of them.
void ScaleMenuChanges(benchmark::State& state) {
  StartMenu();
  device::DisplayModel before, after;
  before.Sample();
  host::Pixels pixels;
  host::Rasterize(before, pixels);
  host::Scaler scaler;
  scaler.Configure({0, 0, 960, 720}, static_cast<host::Scaling>(state.range(0)));
  std::vector<uint32_t> canvas(960u * 720u);
  std::vector<host::ImageAreas> frames(200);
  for (host::ImageAreas& areas : frames) {
    shell::RunMenuFrame();
    after.Sample();
    host::ChangedAreas(before, after, areas);
    before = after;
  }
  size_t frame = 0;
  for (auto _ : state) {
    for (const host::ImageArea& area : frames[frame++ % frames.size()])
      benchmark::DoNotOptimize(scaler.Draw(pixels, area, canvas.data(), 960));
    benchmark::ClobberMemory();
  }
  device::AttachHost(nullptr);
}
BENCHMARK(ScaleMenuChanges)->Arg(static_cast<int>(host::Scaling::kSharp))->Arg(static_cast<int>(host::Scaling::kSmooth))->Unit(benchmark::kMicrosecond);

// Bytes of the glyphs of the cells that differ between two frames.
size_t ChangedCellBytes(const host::TerminalFrame& before, const host::TerminalFrame& after) {
  std::string glyphs;
  for (size_t i = 0; i < after.cells.size(); ++i)
    if (!host::LooksTheSame(before.cells[i], after.cells[i], true)) host::AppendGlyph(glyphs, after.cells[i].code, false);
  return glyphs.size();
}

// Adds the bytes of out's SGR sequences to colour and of its other sequences and
// controls to moves.
void CountSequences(const std::string& out, size_t& colour, size_t& moves) {
  for (size_t i = 0; i < out.size();) {
    if (out[i] == '\x1b') {
      size_t end = i + 1;
      if (end < out.size() && out[end] == '[')
        for (++end; end < out.size() && !(out[end] >= 0x40 && out[end] <= 0x7E); ++end) {
        }
      ++end;
      (out[end - 1] == 'm' ? colour : moves) += end - i;
      i = end;
    } else {
      if (static_cast<unsigned char>(out[i]) < 0x20) ++moves;
      ++i;
    }
  }
}

void TerminalMenuFrame(benchmark::State& state) {
  StartMenu();
  host::TerminalStyle style;
  style.depth = static_cast<host::ColourDepth>(state.range(0));
  host::TerminalPainter painter(style);
  device::DisplayModel snapshot;
  host::TerminalFrame frame, previous;
  std::string out;
  snapshot.Sample();
  host::BuildTerminalFrame(snapshot, frame);
  painter.Paint(frame, out);
  const size_t full_repaint = out.size();
  size_t written = 0, changed = 0, frames = 0, colour = 0, moves = 0;
  for (auto _ : state) {
    shell::RunMenuFrame();
    previous = frame;
    snapshot.Sample();
    host::BuildTerminalFrame(snapshot, frame);
    out.clear();
    painter.Paint(frame, out);
    written += out.size();
    CountSequences(out, colour, moves);
    changed += ChangedCellBytes(previous, frame);
    ++frames;
  }
  state.counters["bytes_a_frame"] = static_cast<double>(written) / static_cast<double>(frames);
  state.counters["changed_cell_bytes"] = static_cast<double>(changed) / static_cast<double>(frames);
  state.counters["full_repaint_bytes"] = static_cast<double>(full_repaint);
  // What the bytes are: colour changes (SGR), cursor moves and the like; the rest glyphs.
  state.counters["colour_bytes"] = static_cast<double>(colour) / static_cast<double>(frames);
  state.counters["move_bytes"] = static_cast<double>(moves) / static_cast<double>(frames);
  device::AttachHost(nullptr);
}
// Arguments: 0 24-bit colour, 1 256 colours, 2 16 colours.
BENCHMARK(TerminalMenuFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
