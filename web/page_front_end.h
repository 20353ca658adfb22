// The front ends of the page: the applicant's (keys and clicks, sound, paced by the
// emulated clock as the window is) and the key script's (the headless front end at full
// speed, for tests). Both run the machine on the page's own thread and give the browser
// its turn in the machine's waits.
#pragma once
#include <memory>
#include <string_view>
#include <vector>

#include "host/core/front_end.h"
#include "host/pixels/window_scaler.h"
#include "web/page_screen.h"

namespace web {

class PageFrontEnd : public host::FrontEnd {
 public:
  // A key went down or up on the page (KeyboardEvent.code and .key). True when the
  // program takes the key, so that the page keeps it from the browser.
  virtual bool OnKey(bool down, std::string_view code, std::string_view key, bool ctrl_or_alt) = 0;
  // Text with no key of its own (a phone's soft keyboard, an input method).
  virtual void OnText(std::string_view utf8) = 0;
  // The page lost the keyboard (another tab, another window): every held key goes up.
  virtual void ReleaseKeys() = 0;
  // The page has an AudioWorklet running at rate_hz: the music plays from now on.
  virtual void StartAudio(int rate_hz) = 0;
  // The page has width x height device pixels for the canvas (PageScreen::Place).
  // Returns the canvas's size.
  host::Placement Place(int width, int height, host::Scaling scaling) { return screen_.Place(width, height, scaling); }
  bool sends_frame() const { return screen_.sends_frame(); }
  // The canvas was made anew (a new size): the screen is drawn on it at once.
  void Redraw() {
    if (screen_.shown_any()) screen_.Update();
  }

 protected:
  PageScreen screen_;
};

std::unique_ptr<PageFrontEnd> MakeApplicantPage(const host::HostOptions& options);
std::unique_ptr<PageFrontEnd> MakeScriptPage(const host::HostOptions& options, host::KeyScript script);

}  // namespace web
