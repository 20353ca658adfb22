// hscc: compiles tune scores into HSC-Tracker modules.
//
//   hscc --cpp OUT.cpp --hsc-dir DIR SYMBOL=SCORE...
//
// For each SYMBOL=SCORE it writes DIR/<symbol in lower case>.hsc, and OUT.cpp defines
// music::SYMBOL (a music::Tune) over the module bytes. On a fault in a score it names
// the file and line and exits with status 1.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tools/hscc/build_module.h"
#include "tools/hscc/parse_score.h"

namespace {

struct Job {
  std::string symbol, path;
  std::vector<uint8_t> module;
};

bool ReadFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::string CppSource(const std::vector<Job>& jobs) {
  std::ostringstream out;
  out << "// generated; do not edit. Made by hscc from the scores in music/tunes/.\n"
      << "#include <array>\n#include <cstdint>\n\n#include \"music/player.h\"\n\nnamespace music {\n\nnamespace {\n";
  for (const Job& job : jobs) {
    out << "\n// " << job.path << "\nconstexpr std::array<uint8_t, " << job.module.size() << "> k" << job.symbol
        << "Module = {";
    for (size_t i = 0; i < job.module.size(); ++i) {
      if (i % 24 == 0) out << "\n   ";
      out << ' ' << static_cast<int>(job.module[i]) << ',';
    }
    out << "\n};\n";
  }
  out << "\n}  // namespace\n\n";
  for (const Job& job : jobs)
    out << "const Tune " << job.symbol << " = {k" << job.symbol << "Module.data(), k" << job.symbol
        << "Module.size()};\n";
  out << "\n}  // namespace music\n";
  return out.str();
}

int Usage() {
  std::fprintf(stderr, "usage: hscc --cpp OUT.cpp --hsc-dir DIR SYMBOL=SCORE...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string cpp_path, hsc_dir;
  std::vector<Job> jobs;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--cpp" && i + 1 < argc) {
      cpp_path = argv[++i];
    } else if (arg == "--hsc-dir" && i + 1 < argc) {
      hsc_dir = argv[++i];
    } else if (size_t eq = arg.find('='); eq != std::string::npos && eq > 0) {
      jobs.push_back(Job{arg.substr(0, eq), arg.substr(eq + 1), {}});
    } else {
      return Usage();
    }
  }
  if (cpp_path.empty() || hsc_dir.empty() || jobs.empty()) return Usage();

  for (Job& job : jobs) {
    std::string text, error;
    if (!ReadFile(job.path, text)) {
      std::fprintf(stderr, "%s: cannot read the score\n", job.path.c_str());
      return 1;
    }
    hscc::Score score;
    if (!hscc::ParseScore(job.path, text, score, error) || !hscc::BuildModule(score, job.module, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    std::string name = job.symbol;
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string hsc_path = hsc_dir + "/" + name + ".hsc";
    if (!WriteFile(hsc_path, std::string(job.module.begin(), job.module.end()))) {
      std::fprintf(stderr, "%s: cannot write\n", hsc_path.c_str());
      return 1;
    }
  }
  if (!WriteFile(cpp_path, CppSource(jobs))) {
    std::fprintf(stderr, "%s: cannot write\n", cpp_path.c_str());
    return 1;
  }
  return 0;
}
