// The start-up load of APPLY.KOV on any file contents and size, then the display of what
// was loaded: no read past a field, a short file ends as run-time error 100.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "device/console.h"
#include "device/dos.h"
#include "device/machine.h"
#include "device/runtime.h"
#include "form/application_file.h"
#include "form/application_record.h"

namespace {

struct Halted {
  int code;
};

class NullHost : public device::HostLink {
 public:
  void SyncTo(device::Ticks) override {}
  void OnFrame(int64_t) override {}
};

char scratch[] = "/tmp/kov-fuzz-XXXXXX";

void EnterScratchDirectory() {
  if (!mkdtemp(scratch) || chdir(scratch) != 0) std::abort();
  std::atexit([] {
    unlink("APPLY.KOV");
    rmdir(scratch);
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static NullHost host;
  static const bool ready = [] {
    EnterScratchDirectory();
    device::AttachHost(&host);
    device::SetHaltHandler([](int code) { throw Halted{code}; });
    device::SetStandardOutput([](const char*) {});
    return true;
  }();
  (void)ready;
  if (std::FILE* file = std::fopen("APPLY.KOV", "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  device::PowerOn();
  device::InitConsole();
  form::Application = {};
  try {
    form::LoadApplication();
    if (size < form::kApplicationRecordSize) __builtin_trap();  // a short file must halt
    const auto* bytes = reinterpret_cast<const uint8_t*>(&form::Application);
    for (const form::FieldInfo& field : form::kApplicationFields)
      if (field.kind == form::FieldKind::kText && bytes[field.offset] > field.max_length) __builtin_trap();
  } catch (const Halted& halted) {
    if (halted.code != 100 || size >= form::kApplicationRecordSize) __builtin_trap();
  }
  device::dos::CloseAll();
  return 0;
}
