// The key script's page (index.html?keys=SCRIPT): the headless front end, its script and
// its dumps exactly as on the command line, at full speed; every 20 ms of work the screen
// is drawn and the browser has its turn, so the page stays alive while the run goes on.
#include <chrono>

#include "web/page_calls.h"
#include "web/page_front_end.h"

namespace web {

namespace {

constexpr auto kTurnInterval = std::chrono::milliseconds(20);

class ScriptPage final : public PageFrontEnd {
 public:
  ScriptPage(const host::HostOptions& options, host::KeyScript script)
      : headless_(host::MakeHeadless(options, std::move(script))) {}

  bool Start(std::string& error) override { return headless_->Start(error); }
  void Finish() override {
    headless_->Finish();
    screen_.Update();  // the last screen stays on the page
  }

  void SyncTo(device::Ticks t) override {
    headless_->SyncTo(t);
    const auto now = Clock::now();
    if (now < next_turn_) return;
    screen_.Update();
    kov_page_sleep(0);
    next_turn_ = Clock::now() + kTurnInterval;
  }

  void OnFrame(int64_t frame) override { headless_->OnFrame(frame); }

  // The script is the only keyboard.
  bool OnKey(bool, std::string_view, std::string_view, bool) override { return false; }
  void OnText(std::string_view) override {}
  void ReleaseKeys() override {}
  void StartAudio(int) override {}

 private:
  using Clock = std::chrono::steady_clock;
  std::unique_ptr<host::FrontEnd> headless_;
  Clock::time_point next_turn_ = {};
};

}  // namespace

std::unique_ptr<PageFrontEnd> MakeScriptPage(const host::HostOptions& options, host::KeyScript script) {
  return std::make_unique<ScriptPage>(options, std::move(script));
}

}  // namespace web
