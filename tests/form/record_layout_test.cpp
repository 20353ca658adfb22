// The record's field table against the file format, and the load's length cut.
#include <gtest/gtest.h>

#include <cstring>

#include "form/application_record.h"
#include "tests/form/form_run.h"

namespace form_tests {
namespace {

using form::FieldKind;
using form::kApplicationFields;

TEST(RecordLayout, FieldsFollowTheFileFormat) {
  // Sizes are asserted first because the loop indexes both tables with one counter.
  ASSERT_EQ(kApplicationFields.size(), kSpots.size());
  size_t end = 0;
  for (size_t i = 0; i < kSpots.size(); ++i) {
    const form::FieldInfo& field = kApplicationFields[i];
    EXPECT_EQ(field.name, kSpots[i].name);
    EXPECT_EQ(field.offset, kSpots[i].offset) << field.name;
    // This checks for gaps and overlaps apart from kSpots: IsSysop at 212 takes one byte, so
    // BbsName must start at 213.
    EXPECT_EQ(field.offset, end) << field.name << " does not follow the field before it";
    const bool answer = kSpots[i].max_length == 0;
    EXPECT_EQ(field.kind, answer ? FieldKind::kAnswer : FieldKind::kText) << field.name;
    // For answers kSpots uses 0 as a marker, not a size, so there is nothing to compare.
    if (!answer) {
      EXPECT_EQ(field.max_length, kSpots[i].max_length) << field.name;
    }
    end = field.offset + (answer ? 1 : field.max_length + 1u);
  }
  EXPECT_EQ(end, kRecordSize);
}

TEST(RecordLayout, ClampCutsOnlyLengthsAboveTheMaximum) {
  struct Case {
    const char* field;
    uint8_t stored, kept;
  };
  // Four entries exceed their maximum (40, 26, 9 and 255), giving the count expected below;
  // lengths equal to the maximum, and zero, must stay.
  const Case cases[] = {{"CreditLine", 40, 39}, {"Handle", 25, 25}, {"Affils", 26, 25}, {"CurrentAge", 9, 8},
                        {"Plans", 255, 80},     {"WhyAccept", 0, 0}, {"Groups", 43, 43}};
  std::vector<uint8_t> bytes(kRecordSize, 0);
  for (const Case& c : cases) bytes[Spot(c.field).offset] = c.stored;
  // Answers are characters, never lengths: a high code stays.
  bytes[Spot("IsSysop").offset] = 0xFF;
  form::ApplicationRecord record;
  // Copying raw bytes in and out tests the struct at the file's own offsets, so its layout must
  // match the record byte for byte.
  std::memcpy(&record, bytes.data(), kRecordSize);
  EXPECT_EQ(form::ClampTextLengths(record), 4);
  std::memcpy(bytes.data(), &record, kRecordSize);
  for (const Case& c : cases) EXPECT_EQ(bytes[Spot(c.field).offset], c.kept) << c.field;
  EXPECT_EQ(bytes[Spot("IsSysop").offset], 0xFF);
}

}  // namespace
}  // namespace form_tests
