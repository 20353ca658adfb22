#include "form/form_entry.h"

#include <string_view>

#include "device/console.h"
#include "device/runtime.h"
#include "form/application_file.h"
#include "form/form_layout.h"
#include "screens/cursor.h"
#include "screens/decoder.h"
#include "screens/pictures.h"

namespace form {

namespace {

// Where the saved notice's picture starts: row 1, column 21.
constexpr uint16_t kSavedNoticeOffset = 40;

bool IsYesOrNo(uint8_t answer) { return answer == 'y' || answer == 'Y' || answer == 'n' || answer == 'N'; }
bool IsNo(uint8_t answer) { return answer == 'n' || answer == 'N'; }
bool IsYes(uint8_t answer) { return answer == 'y' || answer == 'Y'; }

// One text field: typed with echo into a one-row window over its guide, then the stored
// value written back from the window's left end.
template <size_t N>
void EnterText(ShortString<N>& field, const FieldPlace& place) {
  device::SetWindow(place.first_column, place.row, place.last_column, place.row);
  device::ReadLine(field);
  device::CheckIO();
  device::WriteText(field);
  device::CheckIO();
}

// One yes/no question: every key taken is stored and echoed in the cell; only y, Y, n
// and N answer it. An extended key arrives as 0 and then its scan code, each in turn.
void AskQuestion(uint8_t& answer, const FieldPlace& place) {
  device::SetWindow(1, 1, 80, 25);
  do {
    device::MoveCursor(place.first_column, place.row);
    answer = device::ReadKey();
    device::MoveCursor(place.first_column, place.row);
    device::WriteChar(answer);
  } while (!IsYesOrNo(answer));
}

void EnterBoardBlock() {
  EnterText(Application.BbsName, place::BbsName);
  EnterText(Application.SysopName, place::SysopName);
  EnterText(Application.CosysopName, place::CosysopName);
  EnterText(Application.BbsPhone, place::BbsPhone);
  EnterText(Application.OnlineTime, place::OnlineTime);
  EnterText(Application.ModemSpeed, place::ModemSpeed);
}

// Only the lengths go: the characters behind them carry no meaning.
void EmptyBoardBlock() {
  Application.BbsName.length = 0;
  Application.SysopName.length = 0;
  Application.CosysopName.length = 0;
  Application.BbsPhone.length = 0;
  Application.OnlineTime.length = 0;
  Application.ModemSpeed.length = 0;
}

// One pass over the whole form, from a fresh picture; every answer replaces the last.
void EnterForm() {
  device::ClearWindow();
  screens::DrawScreenImage(screens::FormImage.data(), 0, screens::kFormImageLength);
  device::SetTextColor(7);

  EnterText(Application.Handle, place::Handle);
  EnterText(Application.Affils, place::Affils);
  EnterText(Application.FirstName, place::FirstName);
  EnterText(Application.CurrentAge, place::CurrentAge);
  EnterText(Application.Street, place::Street);
  EnterText(Application.Zipcode, place::Zipcode);
  EnterText(Application.CountryCity, place::CountryCity);
  EnterText(Application.DataPhone, place::DataPhone);
  EnterText(Application.VoicePhone, place::VoicePhone);

  AskQuestion(Application.IsSysop, place::IsSysop);
  if (IsNo(Application.IsSysop)) EmptyBoardBlock();
  else EnterBoardBlock();

  AskQuestion(Application.InGroup, place::InGroup);
  if (IsNo(Application.InGroup)) Application.Groups.length = 0;
  else EnterText(Application.Groups, place::Groups);

  EnterText(Application.Plans, place::Plans);
  EnterText(Application.WhyAccept, place::WhyAccept);

  // The final question is asked once: any key but y or Y means the form again.
  device::SetWindow(1, 1, 80, 25);
  device::MoveCursor(place::Confirmed.first_column, place::Confirmed.row);
  Application.Confirmed = device::ReadKey();
  device::MoveCursor(place::Confirmed.first_column, place::Confirmed.row);
  device::WriteChar(Application.Confirmed);
}

}  // namespace

uint8_t FillInApplication() {
  device::AssignShortString(Application.CreditLine, kCreditText);
  screens::ShowCursor();
  device::SetWindow(1, 1, 80, 25);
  do {
    EnterForm();
  } while (!IsYes(Application.Confirmed));
  screens::HideCursor();
  screens::DrawScreenImage(screens::SavedImage.data(), kSavedNoticeOffset, screens::kSavedImageLength);
  const uint8_t key = device::ReadKey();
  device::SetWindow(1, 1, 80, 25);
  CreateApplicationFile();
  SaveApplication();
  return key;
}

}  // namespace form
