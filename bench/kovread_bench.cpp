// kovread over 100,000 records (52 MB) in each output, from a file in the temporary
// folder (in the page cache after the first pass) to /dev/null.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "form/application_record.h"
#include "kovread/command_line.h"
#include "kovread/read_files.h"

namespace {

constexpr int kRecords = 100'000;

template <size_t N>
void Fill(device::ShortString<N>& field, const std::string& text) {
  field = device::MakeShortString<N>(text);
}

// A file of varied, filled records, made once.
const std::string& RecordFile() {
  static const std::string path = [] {
    const std::string file =
        (std::filesystem::temp_directory_path() / ("kovread-bench-" + std::to_string(getpid()) + ".kov")).string();
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    for (int i = 0; i < kRecords; ++i) {
      form::ApplicationRecord record{};
      Fill(record.CreditLine, "KOV APPLY (C) 1995 BY QUiLLi0N/KOV!");
      Fill(record.Handle, "Applicant " + std::to_string(i));
      Fill(record.Affils, "Crew, \"Quoted\" " + std::to_string(i % 97));
      Fill(record.FirstName, "Ren\x82");
      Fill(record.CurrentAge, "03-14-77");
      Fill(record.Street, "12 Nowhere Lane");
      Fill(record.Zipcode, "1234 AB");
      Fill(record.CountryCity, "Nowhere / Oz");
      Fill(record.DataPhone, "+31-555-0101");
      Fill(record.VoicePhone, "+31-555-010");
      record.IsSysop = i % 3 == 0 ? 'y' : 'N';
      Fill(record.BbsName, "The Dark Hall");
      Fill(record.SysopName, "Zed Kool");
      Fill(record.OnlineTime, "22:00-06:00");
      Fill(record.ModemSpeed, "28800");
      record.InGroup = 'y';
      Fill(record.Groups, "KOV, NULL");
      Fill(record.Plans, std::string(80, 'p'));
      Fill(record.WhyAccept, "Because I code fast \x1B[2J");
      record.Confirmed = 'Y';
      out.write(reinterpret_cast<const char*>(&record), sizeof record);
    }
    return file;
  }();
  return path;
}

void ReadAll(benchmark::State& state, kovread::OutputMode mode) {
  kovread::Options options;
  options.mode = mode;
  options.files = {RecordFile()};
  std::FILE* null = std::fopen("/dev/null", "w");
  for (auto _ : state) benchmark::DoNotOptimize(kovread::ReadFiles(options, null, stderr));
  std::fclose(null);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kRecords *
                          static_cast<int64_t>(form::kApplicationRecordSize));
  state.counters["records_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kRecords, benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(ReadAll, plain, kovread::OutputMode::kPlain)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadAll, json, kovread::OutputMode::kJson)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadAll, csv, kovread::OutputMode::kCsv)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadAll, check, kovread::OutputMode::kCheck)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove(RecordFile());
  return 0;
}
