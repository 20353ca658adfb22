/*
 * Holds the menu's wording as literals padded with blanks and converts it into length-prefixed
 * strings of fixed capacity. The item and ticker tables share one order, so an index means the
 * same menu item in both. The static_asserts stop the build when an edit changes a length.
 */
#include "shell/menu_texts.h"

#include <string_view>

namespace shell {

namespace {

// Each text is padded by hand to 26 cells: HELP ME! has 8 characters with 9 blanks on either side.
// From column 28 it ends at column 53, which leaves 27 columns free at both edges of an 80-column
// row.
constexpr std::string_view kItems[kMenuItemCount] = {
    "     APPLY F0R \"KOV\"      ",
    "    SH0W CURRENT APPLY    ",
    "  DiSTR0 SiTES & MEMBERS  ",
    "         HELP ME!         ",
    "     GET THE FUCK OUT!    ",
};

// Blanks before, the words, blanks after.
constexpr std::string_view kTickers[kMenuItemCount] = {
    "                           FiLL iN THE APPLiCATiON F0RM DUDE!                               ",
    "                         SHOW Y0UR CURRENT APPLiCATiON F0RM DUDE!                             ",
    "                   TAKE A L00K AT THE DISTR0 SiTE LiST & MEMBER LiST                          ",
    "                             HELP ME i D0N'T UNDERSTAND THiS SIMPLE PR0GRAM!                       ",
    "                             GET THE F0CK OUT A HERE!!                                  ",
};

static_assert(kItems[0].size() == 26 && kItems[1].size() == 26 && kItems[2].size() == 26 &&
              kItems[3].size() == 26 && kItems[4].size() == 26);
static_assert(kTickers[0].size() == 92 && kTickers[1].size() == 94 && kTickers[2].size() == 94 &&
              kTickers[3].size() == 99 && kTickers[4].size() == 88);

}  // namespace

const std::array<device::ShortString<kMenuItemWidth>, kMenuItemCount> MenuItemText = {
    device::MakeShortString<kMenuItemWidth>(kItems[0]), device::MakeShortString<kMenuItemWidth>(kItems[1]),
    device::MakeShortString<kMenuItemWidth>(kItems[2]), device::MakeShortString<kMenuItemWidth>(kItems[3]),
    device::MakeShortString<kMenuItemWidth>(kItems[4]),
};

const std::array<device::ShortString<255>, kMenuItemCount> TickerText = {
    device::MakeShortString<255>(kTickers[0]), device::MakeShortString<255>(kTickers[1]),
    device::MakeShortString<255>(kTickers[2]), device::MakeShortString<255>(kTickers[3]),
    device::MakeShortString<255>(kTickers[4]),
};

}  // namespace shell
