// The application record: the applicant's answers, 22 packed fields, 522 bytes, the
// same in memory and in APPLY.KOV. Plain data with no dependence on the emulated PC,
// so that kovread reads the files with this one definition of the layout.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "device/short_string.h"

namespace form {

using device::ShortString;

// Texts are a length byte and their maximum of code page 437 characters; answers are the
// one character typed at a yes/no question (0 in a record never filled in).
struct ApplicationRecord {
  ShortString<39> CreditLine;
  ShortString<25> Handle;
  ShortString<25> Affils;
  ShortString<26> FirstName;
  ShortString<8> CurrentAge;
  ShortString<25> Street;
  ShortString<7> Zipcode;
  ShortString<24> CountryCity;
  ShortString<12> DataPhone;
  ShortString<11> VoicePhone;
  uint8_t IsSysop;
  ShortString<27> BbsName;
  ShortString<28> SysopName;
  ShortString<26> CosysopName;
  ShortString<15> BbsPhone;
  ShortString<15> OnlineTime;
  ShortString<15> ModemSpeed;
  uint8_t InGroup;
  ShortString<43> Groups;
  ShortString<80> Plans;
  ShortString<49> WhyAccept;
  uint8_t Confirmed;
};

constexpr size_t kApplicationRecordSize = 522;

// The CreditLine every form entry stores (the program's author and year).
constexpr std::string_view kCreditText = "KOV APPLY (C) 1995 BY QUiLLi0N/KOV!";
static_assert(kCreditText.size() == 35);

static_assert(sizeof(ApplicationRecord) == kApplicationRecordSize);
static_assert(alignof(ApplicationRecord) == 1, "no padding may enter the record");
static_assert(offsetof(ApplicationRecord, CreditLine) == 0);
static_assert(offsetof(ApplicationRecord, Handle) == 40);
static_assert(offsetof(ApplicationRecord, Affils) == 66);
static_assert(offsetof(ApplicationRecord, FirstName) == 92);
static_assert(offsetof(ApplicationRecord, CurrentAge) == 119);
static_assert(offsetof(ApplicationRecord, Street) == 128);
static_assert(offsetof(ApplicationRecord, Zipcode) == 154);
static_assert(offsetof(ApplicationRecord, CountryCity) == 162);
static_assert(offsetof(ApplicationRecord, DataPhone) == 187);
static_assert(offsetof(ApplicationRecord, VoicePhone) == 200);
static_assert(offsetof(ApplicationRecord, IsSysop) == 212);
static_assert(offsetof(ApplicationRecord, BbsName) == 213);
static_assert(offsetof(ApplicationRecord, SysopName) == 241);
static_assert(offsetof(ApplicationRecord, CosysopName) == 270);
static_assert(offsetof(ApplicationRecord, BbsPhone) == 297);
static_assert(offsetof(ApplicationRecord, OnlineTime) == 313);
static_assert(offsetof(ApplicationRecord, ModemSpeed) == 329);
static_assert(offsetof(ApplicationRecord, InGroup) == 345);
static_assert(offsetof(ApplicationRecord, Groups) == 346);
static_assert(offsetof(ApplicationRecord, Plans) == 390);
static_assert(offsetof(ApplicationRecord, WhyAccept) == 471);
static_assert(offsetof(ApplicationRecord, Confirmed) == 521);

// The fields described for readers that walk the record's bytes (kovread, the load's
// length check): the name the code uses, the label the form picture shows (shortened for
// Plans, whose label fills a row; the board's "Data TelePhone" told apart from the
// applicant's), the offset and the maximum length (1 for an answer).
enum class FieldKind : uint8_t { kText, kAnswer };

struct FieldInfo {
  std::string_view name;
  std::string_view label;
  uint16_t offset;
  uint8_t max_length;
  FieldKind kind;
};

#define KOV_TEXT_FIELD(field, label)                                                      \
  FieldInfo {                                                                             \
    #field, label, offsetof(ApplicationRecord, field),                                   \
        static_cast<uint8_t>(decltype(ApplicationRecord::field)::kMaxLength), FieldKind::kText \
  }
#define KOV_ANSWER_FIELD(field, label) \
  FieldInfo { #field, label, offsetof(ApplicationRecord, field), 1, FieldKind::kAnswer }

inline constexpr std::array<FieldInfo, 22> kApplicationFields = {
    KOV_TEXT_FIELD(CreditLine, "Credit Line"),
    KOV_TEXT_FIELD(Handle, "Handle"),
    KOV_TEXT_FIELD(Affils, "Affils"),
    KOV_TEXT_FIELD(FirstName, "First Name"),
    KOV_TEXT_FIELD(CurrentAge, "Current Age"),
    KOV_TEXT_FIELD(Street, "Street / Numbah"),
    KOV_TEXT_FIELD(Zipcode, "Zipcode"),
    KOV_TEXT_FIELD(CountryCity, "Country / City"),
    KOV_TEXT_FIELD(DataPhone, "Data TelePhone"),
    KOV_TEXT_FIELD(VoicePhone, "Voice TelePhone"),
    KOV_ANSWER_FIELD(IsSysop, "Are You A SysOp"),
    KOV_TEXT_FIELD(BbsName, "Name of BBS"),
    KOV_TEXT_FIELD(SysopName, "Syzop Name"),
    KOV_TEXT_FIELD(CosysopName, "CoSyzo Name"),
    KOV_TEXT_FIELD(BbsPhone, "BBS Data TelePhone"),
    KOV_TEXT_FIELD(OnlineTime, "Online Time"),
    KOV_TEXT_FIELD(ModemSpeed, "Modem Speed"),
    KOV_ANSWER_FIELD(InGroup, "Are You in a Group(s)"),
    KOV_TEXT_FIELD(Groups, "What Group(s)"),
    KOV_TEXT_FIELD(Plans, "Plans for this Group"),
    KOV_TEXT_FIELD(WhyAccept, "Why Should we let You in"),
    KOV_ANSWER_FIELD(Confirmed, "Everything Correct?"),
};

#undef KOV_TEXT_FIELD
#undef KOV_ANSWER_FIELD

// Cuts every text's length byte down to its field's maximum; a damaged or hand-made
// record can carry more, and readers must never look past the field. Returns how many
// lengths were cut.
inline int ClampTextLengths(ApplicationRecord& record) {
  auto* bytes = reinterpret_cast<uint8_t*>(&record);
  int cut = 0;
  for (const FieldInfo& field : kApplicationFields) {
    if (field.kind != FieldKind::kText || bytes[field.offset] <= field.max_length) continue;
    bytes[field.offset] = field.max_length;
    ++cut;
  }
  return cut;
}

}  // namespace form
