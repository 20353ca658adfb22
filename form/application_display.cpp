/*
 * Shows the application held in memory on top of the form picture, then waits for a key and hands
 * it back. The picture goes up first and the values are written over it, each at its place from
 * the form layout. The record is only read here.
 */
#include "form/application_display.h"

#include "device/console.h"
#include "effects/transitions.h"
#include "form/application_file.h"
#include "form/form_layout.h"
#include "screens/decoder.h"
#include "screens/pictures.h"

namespace form {

namespace {

// Values go over the picture without blanking: the dots beyond a short value stay.
template <size_t N>
void ShowText(const ShortString<N>& field, const FieldPlace& place) {
  device::MoveCursor(place.first_column, place.row);
  device::WriteText(field);
}

void ShowAnswer(uint8_t answer, const FieldPlace& place) {
  device::MoveCursor(place.first_column, place.row);
  device::WriteChar(answer);
}

}  // namespace

uint8_t ShowApplication() {
  // Places are screen columns and rows, so the window is the whole screen before the cursor moves
  // to them.
  device::SetWindow(1, 1, 80, 25);
  device::ClearWindow();
  screens::DrawScreenImage(screens::FormImage.data(), 0, screens::kFormImageLength);
  // Restores the palette that CloseScreen saved, then expands the bare picture; the values appear
  // once it has full height.
  effects::OpenScreen(3);
  device::SetTextColor(15);

  // Every field in record order, the board block and Groups whatever the answers say.
  const ApplicationRecord& record = Application;
  ShowText(record.Handle, place::Handle);
  ShowText(record.Affils, place::Affils);
  ShowText(record.FirstName, place::FirstName);
  ShowText(record.CurrentAge, place::CurrentAge);
  ShowText(record.Street, place::Street);
  ShowText(record.Zipcode, place::Zipcode);
  ShowText(record.CountryCity, place::CountryCity);
  ShowText(record.DataPhone, place::DataPhone);
  ShowText(record.VoicePhone, place::VoicePhone);
  ShowAnswer(record.IsSysop, place::IsSysop);
  ShowText(record.BbsName, place::BbsName);
  ShowText(record.SysopName, place::SysopName);
  ShowText(record.CosysopName, place::CosysopName);
  ShowText(record.BbsPhone, place::BbsPhone);
  ShowText(record.OnlineTime, place::OnlineTime);
  ShowText(record.ModemSpeed, place::ModemSpeed);
  ShowAnswer(record.InGroup, place::InGroup);
  ShowText(record.Groups, place::Groups);
  ShowText(record.Plans, place::Plans);
  ShowText(record.WhyAccept, place::WhyAccept);
  ShowAnswer(record.Confirmed, place::Confirmed);

  // An extended key arrives as 0 first, so 0 is returned and its scan code waits for the next
  // read.
  const uint8_t key = device::ReadKey();
  device::SetTextColor(7);
  return key;
}

}  // namespace form
