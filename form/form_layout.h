// Where each field lies on the form picture: its row and the columns of the one-row
// window it is typed into (1-based screen coordinates). The display writes each value
// from the same first column; an answer's cell is a single column.
#pragma once
#include <cstdint>

namespace form {

struct FieldPlace {
  uint8_t row;
  uint8_t first_column;
  uint8_t last_column;
};

namespace place {
inline constexpr FieldPlace Handle{1, 11, 36};
inline constexpr FieldPlace Affils{2, 11, 36};
inline constexpr FieldPlace FirstName{3, 15, 43};
inline constexpr FieldPlace CurrentAge{4, 16, 24};
inline constexpr FieldPlace Street{5, 20, 45};
inline constexpr FieldPlace Zipcode{6, 12, 19};
inline constexpr FieldPlace CountryCity{7, 19, 43};
inline constexpr FieldPlace DataPhone{8, 19, 32};
inline constexpr FieldPlace VoicePhone{9, 20, 33};
inline constexpr FieldPlace IsSysop{11, 21, 21};
inline constexpr FieldPlace BbsName{12, 16, 42};
inline constexpr FieldPlace SysopName{13, 15, 42};
inline constexpr FieldPlace CosysopName{14, 16, 42};
inline constexpr FieldPlace BbsPhone{15, 19, 32};
inline constexpr FieldPlace OnlineTime{16, 16, 31};
inline constexpr FieldPlace ModemSpeed{17, 16, 31};
inline constexpr FieldPlace InGroup{19, 27, 27};
inline constexpr FieldPlace Groups{20, 18, 60};
// The label fills row 21; the answer goes on the row below.
inline constexpr FieldPlace Plans{22, 3, 77};
inline constexpr FieldPlace WhyAccept{23, 29, 77};
inline constexpr FieldPlace Confirmed{25, 24, 24};
}  // namespace place

}  // namespace form
