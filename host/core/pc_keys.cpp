#include "host/core/pc_keys.h"

#include "device/scan_codes.h"

namespace host {

bool IsTypingKey(const PcKey& key) {
  namespace scan = device::scan;
  if (key.extended) return false;
  const uint8_t s = key.scan;
  return (s >= scan::kDigit1 && s <= scan::kEquals) || (s >= scan::kQ && s <= scan::kRightBracket) ||
         (s >= scan::kA && s <= scan::kBackquote) || (s >= scan::kBackslash && s <= scan::kSlash) ||
         s == scan::kSpace || s == scan::kInternational;
}

KeyStroke StrokeFor(const PcKey& key, int16_t layout_character) {
  KeyStroke stroke;
  stroke.scan = key.scan;
  stroke.extended = key.extended;
  stroke.layout_character = layout_character;
  return stroke;
}

}  // namespace host
