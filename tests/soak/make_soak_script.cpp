// Writes a seeded random key script that walks every screen again and again, always
// coming back to the menu with its first item highlighted (the soak never chooses
// the fifth item). Usage: make_soak_script SEED FRAMES
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

// Strings random walks through the screens into one line of script on standard output. Every walk
// starts and ends on the menu's first item, so the next can reach its screen by a fixed number of
// Down keys. A running frame estimate, kept beside the text, decides when to stop. All draws come
// from this one engine, so adding or reordering a Pick changes everything after it for a given
// seed.
std::mt19937 random_engine;

int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_engine); }

class Script {
 public:
  // The frame count only goes into the estimate; it puts no wait into the script.
  void Key(const std::string& name, int frames = 4) {
    text_ += name + ' ';
    frames_ += frames;
  }
  void Wait(int frames) {
    text_ += "wait:" + std::to_string(frames) + ' ';
    frames_ += frames;
  }
  void Hold(const std::string& key, int frames) {
    text_ += "hold:" + key + ":" + std::to_string(frames) + ' ';
    frames_ += frames + 2;
  }
  void Type(int max_length) {
    std::string typed;
    const int length = Pick(0, max_length);
    for (int i = 0; i < length; ++i) {
      char c = static_cast<char>(Pick(0x20, 0x7E));
      // A quote inside the text would end the quoted token early.
      if (c == '"' || c == '\\') c = '.';
      typed += c;
    }
    if (Pick(0, 9) == 0) typed += "\xC3\xA9";  // é now and then
    text_ += '"' + typed + "\" ";
    frames_ += 4 * static_cast<int64_t>(typed.size());
    if (Pick(0, 4) == 0) Key("Backspace");
    Key("Enter");
  }
  // Four Ups are enough from the fifth item. The menu does not wrap, so a surplus Up leaves the
  // first item highlighted.
  void BackToFirstItem() {
    Wait(4);
    for (int i = 0; i < 5; ++i) Key("Up");
  }
  int64_t frames() const { return frames_; }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  int64_t frames_ = 0;
};

void Menu(Script& s) {
  const char* keys[] = {"Down", "Up", "Left", "Right", "P", "H", "x", "Space", "K", "M"};
  for (int i = Pick(1, 12); i > 0; --i) s.Key(keys[Pick(0, 9)]);
  s.Wait(Pick(0, 200));
  s.BackToFirstItem();
}

void Form(Script& s) {
  s.Key("Enter");
  s.Wait(30);
  for (int field = 0; field < 9; ++field) s.Type(field == 3 ? 10 : 30);
  if (Pick(0, 3) == 0) s.Key("x");
  const bool sysop = Pick(0, 1) == 1;
  s.Key(sysop ? "y" : "N");
  if (sysop)
    for (int field = 0; field < 6; ++field) s.Type(30);
  const bool group = Pick(0, 1) == 1;
  s.Key(group ? "Y" : "n");
  if (group) s.Type(45);
  s.Type(82);
  s.Type(50);
  s.Key("y");
  s.Wait(10);
  s.Key("Space");
  s.BackToFirstItem();
}

void Display(Script& s) {
  s.Key("Down");
  s.Key("Enter");
  s.Wait(Pick(30, 100));
  s.Key("Space");
  s.BackToFirstItem();
}

void Roster(Script& s) {
  s.Key("Down");
  s.Key("Down");
  s.Key("Enter");
  // The glide in takes up to 281 frames when the list was left at its end, and a key released
  // before it finishes is lost, so the wait must outlast it.
  s.Wait(320);
  const char* keys[] = {"Down", "Up", "PgDn", "PgUp", "x"};
  for (int i = Pick(1, 8); i > 0; --i) {
    if (Pick(0, 1) == 0) s.Hold(keys[Pick(0, 3)], Pick(10, 400));
    else s.Key(keys[Pick(0, 4)]);
  }
  s.Key(Pick(0, 1) ? "Esc" : "Enter");
  s.Wait(320);
  s.BackToFirstItem();
}

void Help(Script& s) {
  for (int i = 0; i < 3; ++i) s.Key("Down");
  s.Key("Enter");
  s.Wait(30);
  const char* keys[] = {"PgDn", "PgUp", "Q", "I", "q", "i", "Space"};
  for (int i = Pick(0, 8); i > 0; --i) s.Key(keys[Pick(0, 6)]);
  s.Key("Enter");
  s.BackToFirstItem();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_soak_script SEED FRAMES\n");
    return 2;
  }
  random_engine.seed(static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10)));
  // The total is compared between walks only, so the last walk may overrun it; with 0 the script
  // holds just the opening wait.
  const int64_t frames = std::strtoll(argv[2], nullptr, 10);
  Script script;
  script.Wait(60);
  // The loop below indexes this table with Pick(0, 4), so that upper bound must follow the number
  // of entries.
  void (*const screens[])(Script&) = {Menu, Form, Display, Roster, Help};
  while (script.frames() < frames) screens[Pick(0, 4)](script);
  std::fputs(script.text().c_str(), stdout);
  std::fputc('\n', stdout);
  return 0;
}
