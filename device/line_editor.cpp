// ReadLine: the console's line editor, one key at a time through ReadKey.
#include <algorithm>

#include "device/console.h"
#include "device/runtime.h"

namespace device {

void Echo(const uint8_t* characters, int count);

namespace {

constexpr uint8_t kEraseEcho[] = {8, ' ', 8};

// The buffer keeps the previous line past the current length. Recall steps through it up to
// recall_limit and stops at a control byte, such as the 13 that ended that line.
bool CanRecall(int length) {
  return length < console.recall_limit && length < kMaxTypedCharacters &&
         console.input_buffer[static_cast<size_t>(length)] >= 32;
}

}  // namespace

void ReadLine(uint8_t* text, uint8_t max_length) {
  text[0] = 0;
  // With an I/O error pending no key is read and the caller gets an empty string.
  if (PendingIOResult() != 0) return;
  std::array<uint8_t, 128>& buffer = console.input_buffer;
  int length = 0;
  for (;;) {
    console.pending_scan_code = 0;  // extended keys are ignored whole
    const uint8_t key = ReadKey();
    switch (key) {
      case 8:
      case 19:
        if (length > 0) {
          // Only the length shrinks: the character stays in the buffer, where keys 4 and 6 can
          // bring it back.
          --length;
          Echo(kEraseEcho, 3);
        }
        break;
      case 27:
      case 1:
        for (; length > 0; --length) Echo(kEraseEcho, 3);
        break;
      case 4:
        if (CanRecall(length)) Echo(&buffer[static_cast<size_t>(length++)], 1);
        break;
      case 6:
        while (CanRecall(length)) Echo(&buffer[static_cast<size_t>(length++)], 1);
        break;
      case 13: {
        buffer[static_cast<size_t>(length)] = 13;
        buffer[static_cast<size_t>(length) + 1] = 10;
        console.recall_limit = static_cast<uint8_t>(length + 2);
        const uint8_t line_end[] = {13, 10};
        Echo(line_end, 2);
        // Only the caller's copy is cut: 14 characters typed with max_length 10 store 10, and all
        // 14 stay for recall. text needs room for max_length + 1 bytes.
        const int stored = std::min<int>(length, max_length);
        text[0] = static_cast<uint8_t>(stored);
        std::copy(buffer.begin(), buffer.begin() + stored, text + 1);
        return;
      }
      default:
        if (key >= 32 && length < kMaxTypedCharacters) {
          buffer[static_cast<size_t>(length++)] = key;
          // Typing inside the old line overwrites it and leaves its tail recallable; typing past
          // the limit extends it.
          console.recall_limit = std::max<uint8_t>(console.recall_limit, static_cast<uint8_t>(length));
          Echo(&key, 1);
        }
        break;
    }
  }
}

}  // namespace device
