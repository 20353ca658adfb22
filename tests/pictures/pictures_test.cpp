// The five pictures as the program draws them: what each writes, where, and what it
// leaves alone for the parts drawn over it at run time.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "screens/pictures.h"
#include "tests/pictures/picture_screen.h"

namespace {

using pictures_test::Cp437;
using pictures_test::Screen;

struct ImageCase {
  const char* name;
  const uint8_t* bytes;
  size_t size;
  uint16_t length;       // the length the program passes
  uint16_t destination;  // byte offset in video memory
  std::set<int> rows;    // rows the picture writes
};

const ImageCase kImages[] = {
    {"MenuImage", screens::MenuImage.data(), screens::MenuImage.size(), 716, 0,
     {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 22, 23, 25}},
    {"FormImage", screens::FormImage.data(), screens::FormImage.size(), 963, 0,
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 19, 20, 21, 22, 23, 25}},
    {"SavedImage", screens::SavedImage.data(), screens::SavedImage.size(), 225, 40, {9, 10, 11, 12, 13}},
    {"HelpImage1", screens::HelpImage1.data(), screens::HelpImage1.size(), 1235, 0,
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25}},
    {"HelpImage2", screens::HelpImage2.data(), screens::HelpImage2.size(), 170, 36, {3, 5, 8, 10}},
};

Screen Draw(const ImageCase& image) { return pictures_test::Draw(image.bytes, image.destination, image.length); }

uint8_t Foreground(const Screen& s, int row, int column) { return s.At(row, column).attribute & 0x0F; }

// Every cell of a rectangle satisfies a test; the first failing cell is reported.
template <class Test>
void ExpectCells(const Screen& s, int first_row, int last_row, int first_column, int last_column, Test test,
                 const char* what) {
  for (int row = first_row; row <= last_row; ++row)
    for (int column = first_column; column <= last_column; ++column)
      if (!test(s.At(row, column))) {
        ADD_FAILURE() << what << " at row " << row << ", column " << column;
        return;
      }
}
bool Blank(const pictures_test::Cell& c) { return c.written && c.character == 0x20; }
bool Untouched(const pictures_test::Cell& c) { return !c.written; }

TEST(PictureStreams, HaveTheirLengthsAndEndWithTheTwentyFifthNewLine) {
  for (const ImageCase& image : kImages) {
    SCOPED_TRACE(image.name);
    EXPECT_EQ(image.size, image.length);
    const pictures_test::StreamShape shape = pictures_test::Shape(image.bytes, image.length, image.destination);
    EXPECT_EQ(shape.new_lines, 25);
    EXPECT_FALSE(shape.cut_run);
    EXPECT_EQ(shape.video_bytes_past_page, 0);
    EXPECT_EQ(image.bytes[image.length - 1], 0x18);
    // Even a byte count finds 25: no run count or run character equals the new-line code.
    int bytes = 0;
    for (size_t i = 0; i < image.size; ++i) bytes += image.bytes[i] == 0x18;
    EXPECT_EQ(bytes, 25);
  }
}

TEST(PictureStreams, WriteTheirRowsAndLeaveTheOthersAlone) {
  for (const ImageCase& image : kImages) {
    SCOPED_TRACE(image.name);
    const Screen s = Draw(image);
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(s.RowWritten(row), image.rows.count(row) == 1) << "row " << row;
  }
}

TEST(PictureStreams, WriteTheSameCellsWhateverWasOnTheScreen) {
  // The markers differ in character and attribute, so a cell is written when it differs
  // from either; a picture that wrote a cell with the marker's own value would show here.
  for (const ImageCase& image : kImages) {
    SCOPED_TRACE(image.name);
    const Screen s = Draw(image);
    const Screen again = Draw(image);
    for (size_t i = 0; i < s.cells.size(); ++i) {
      ASSERT_EQ(s.cells[i].written, again.cells[i].written);
      ASSERT_EQ(s.cells[i].character, again.cells[i].character);
      ASSERT_EQ(s.cells[i].attribute, again.cells[i].attribute);
    }
  }
}

// ---- MenuImage

class MenuPicture : public ::testing::Test {
 protected:
  Screen s = Draw(kImages[0]);
};

TEST_F(MenuPicture, CarriesTheGroupNameAndTheCredit) {
  EXPECT_EQ(s.Text(1, 28, 27), Cp437("K N I G H T S  O F  V O I D"));
  EXPECT_EQ(s.Text(25, 28, 26), Cp437("C0DED φ QUiLLi0N φ 0BLiViA"));
  EXPECT_EQ(static_cast<uint8_t>(s.Text(25, 34, 1)[0]), 0xED);
  EXPECT_EQ(static_cast<uint8_t>(s.Text(25, 45, 1)[0]), 0xED);
}

TEST_F(MenuPicture, BandsAreHalfAndFullBlocksInGreys) {
  for (int row : {1, 25}) {
    std::set<uint8_t> colours;
    for (int column = 1; column <= 80; ++column) {
      if (column >= 27 && column <= 55) continue;
      const pictures_test::Cell& c = s.At(row, column);
      if (c.character == 0x20) continue;
      EXPECT_TRUE(c.character == 0xDC || c.character == 0xDF || c.character == 0xDB) << row << "," << column;
      colours.insert(c.attribute);
    }
    EXPECT_EQ(colours, (std::set<uint8_t>{0x07, 0x08, 0x0F})) << "row " << row;
  }
}

TEST_F(MenuPicture, LeavesTheItemsAndTheTickerBlank) {
  ExpectCells(s, 12, 19, 19, 62, Blank, "item area not blank");
  ExpectCells(s, 22, 22, 22, 59, [](const auto& c) { return Blank(c) && c.attribute == 0x0F; },
              "ticker cell not a white-on-black blank");
}

TEST_F(MenuPicture, LeavesTheLevelMetersToTheMeters) {
  ExpectCells(s, 13, 21, 2, 10, [](const auto& c) { return Untouched(c) || c.character == 0x20; },
              "left meter cell holds a character");
  ExpectCells(s, 13, 21, 71, 79, Untouched, "right meter cell written");
}

TEST_F(MenuPicture, FramesTheItemsWithAnOpenTopAndThinningSides) {
  EXPECT_EQ(s.At(11, 18).character, 0xDA);
  EXPECT_EQ(s.At(11, 63).character, 0xBF);
  EXPECT_EQ(s.At(11, 25).character, 0xC4);
  EXPECT_EQ(s.At(11, 56).character, 0xC4);
  ExpectCells(s, 11, 11, 26, 55, Blank, "top edge not open");
  for (int row = 12; row <= 15; ++row)
    for (int column : {18, 63}) EXPECT_EQ(s.At(row, column).character, 0xB3) << row << "," << column;
  for (int column : {18, 63}) {
    EXPECT_EQ(s.At(16, column).character, ':');
    EXPECT_EQ(s.At(17, column).character, '.');
    EXPECT_EQ(s.At(19, column).character, '.');
  }
  EXPECT_EQ(s.At(18, 15).character, '.');
  EXPECT_EQ(s.At(18, 66).character, '.');
}

TEST_F(MenuPicture, EmblemIsGreenBlockArtInsideItsColumns) {
  for (int row = 3; row <= 10; ++row)
    for (int column = 1; column <= 80; ++column) {
      const pictures_test::Cell& c = s.At(row, column);
      if (!c.written || c.character == 0x20) continue;
      EXPECT_TRUE(column >= 13 && column <= 68) << row << "," << column;
      const uint8_t fg = c.attribute & 0x0F, bg = c.attribute >> 4;
      EXPECT_TRUE((fg == 0x02 || fg == 0x0A) && (bg == 0 || bg == 2)) << row << "," << column;
      EXPECT_TRUE(c.character >= 0xB0 && c.character <= 0xDF) << row << "," << column;
    }
}

TEST_F(MenuPicture, TickerLineIsShadedFromTheEdgesWithBracketsInWhite) {
  ExpectCells(s, 22, 22, 2, 19, [](const auto& c) { return c.character == 0xC4; }, "left line");
  ExpectCells(s, 22, 22, 62, 79, [](const auto& c) { return c.character == 0xC4; }, "right line");
  EXPECT_EQ(Foreground(s, 22, 2), 15);
  EXPECT_EQ(Foreground(s, 22, 79), 15);
  EXPECT_EQ(Foreground(s, 22, 19), 8);
  EXPECT_EQ(Foreground(s, 22, 62), 8);
  EXPECT_EQ(s.Text(22, 20, 2), Cp437("≡["));
  EXPECT_EQ(s.Text(22, 60, 2), Cp437("]≡"));
  EXPECT_EQ(Foreground(s, 22, 21), 15);
  EXPECT_EQ(Foreground(s, 22, 60), 15);
  ExpectCells(s, 23, 23, 2, 9, [](const auto& c) { return c.character == 0xC4; }, "row 23 solid on the left");
  ExpectCells(s, 23, 23, 71, 79, [](const auto& c) { return c.character == 0xC4; }, "row 23 solid on the right");
}

// ---- FormImage

class FormPicture : public ::testing::Test {
 protected:
  Screen s = Draw(kImages[1]);
};

struct FormField {
  int row;
  const char* label;
  int field_column;
  int dots;  // a dotted guide of this many dots, or 0 for the template / box
};

const FormField kFormFields[] = {
    {1, "Handle:", 11, 25},         {2, "Affils:", 11, 25},         {3, "First Name:", 15, 28},
    {4, "Current Age:", 16, 0},     {5, "Street / Numbah:", 20, 25}, {6, "Zipcode:", 12, 7},
    {7, "Country / City:", 19, 24}, {8, "Data TelePhone:", 19, 14}, {9, "Voice TelePhone:", 20, 14},
    {11, "Are You A SysOp:", 20, 0}, {12, "Name of BBS:", 16, 27},   {13, "Syzop Name:", 15, 27},
    {14, "CoSyzo Name:", 16, 27},   {15, "Data TelePhone:", 19, 14}, {16, "Online Time:", 16, 15},
    {17, "Modem Speed:", 16, 15},   {19, "Are You in a Group(s):", 26, 0}, {20, "What Group(s):", 18, 43},
    {21, "What are your plans for this Group (Coding / Ansi Artist / Musician Etc..):", 0, 0},
    {22, "", 3, 75},                {23, "Why Should we let You in:", 29, 49}, {25, "Everything Correct?", 23, 0},
};

TEST_F(FormPicture, LabelsStandAtColumnThreeShadedFromWhite) {
  for (const FormField& field : kFormFields) {
    const std::string label = field.label;
    if (label.empty()) continue;
    SCOPED_TRACE(label);
    EXPECT_EQ(s.Text(field.row, 3, static_cast<int>(label.size())), label);
    EXPECT_EQ(Foreground(s, field.row, 3), 15);  // every label starts with a capital
    EXPECT_EQ(s.At(field.row, 2).character, 0x20);
    // The last letter of the first word is dark grey, the ones between light grey.
    const size_t end = label.find_first_of(" :?(");
    EXPECT_EQ(Foreground(s, field.row, 3 + static_cast<int>(end) - 1), 8);
    if (end > 3) {
      EXPECT_EQ(Foreground(s, field.row, 4), 7);
    }
  }
}

TEST_F(FormPicture, FieldsAreDarkGreyDotsOfTheirLengths) {
  for (const FormField& field : kFormFields) {
    if (field.dots == 0) continue;
    SCOPED_TRACE(field.row);
    ExpectCells(s, field.row, field.row, field.field_column, field.field_column + field.dots - 1,
                [](const auto& c) { return c.character == '.' && (c.attribute & 0x7F) == 0x08; }, "not a dark dot");
    EXPECT_NE(s.At(field.row, field.field_column + field.dots).character, '.');
    EXPECT_NE(s.At(field.row, field.field_column - 1).character, '.');
  }
}

TEST_F(FormPicture, AnswerBoxesAndTheAgeTemplate) {
  EXPECT_EQ(s.Text(11, 20, 3), "[.]");
  EXPECT_EQ(s.Text(19, 26, 3), "[.]");
  EXPECT_EQ(s.Text(25, 23, 3), "[.]");
  EXPECT_EQ(s.Text(4, 16, 8), Cp437("MMφDDφYY"));
  for (int column : {16, 17, 19, 20, 22, 23}) EXPECT_EQ(Foreground(s, 4, column), 7) << column;
  for (int column : {18, 21}) EXPECT_EQ(Foreground(s, 4, column), 8) << column;
}

TEST_F(FormPicture, TitleUnderItsBrokenLine) {
  EXPECT_EQ(s.Text(2, 68, 10), "APPLY FORM");
  EXPECT_EQ(s.At(1, 62).character, 0xFA);
  EXPECT_EQ(s.At(1, 64).character, 0xFA);
  EXPECT_EQ(s.At(1, 63).character, 0x20);
  ExpectCells(s, 1, 1, 65, 77, [](const auto& c) { return c.character == 0xC4; }, "line to the corner");
  EXPECT_EQ(s.At(1, 78).character, 0xBF);
  EXPECT_EQ(s.At(2, 78).character, 0xB3);
  EXPECT_EQ(s.At(3, 78).character, ':');
  EXPECT_EQ(s.At(4, 78).character, '.');
}

TEST_F(FormPicture, HelmIsDarkGreyWithRedTouchesRightOfTheFields) {
  std::set<uint8_t> colours;
  for (int row = 5; row <= 16; ++row)
    for (int column = 46; column <= 80; ++column) {
      const pictures_test::Cell& c = s.At(row, column);
      if (!c.written || c.character == 0x20) continue;
      EXPECT_TRUE(column >= 48 && column <= 72) << row << "," << column;
      colours.insert(c.attribute & 0x0F);
    }
  EXPECT_TRUE(colours.count(8) && colours.count(4));
  for (uint8_t colour : colours) EXPECT_TRUE(colour == 4 || colour == 7 || colour == 8 || colour == 12) << +colour;
}

TEST_F(FormPicture, LeavesTheCellsAPlansAnswerWrapsOntoBlank) {
  EXPECT_TRUE(Blank(s.At(23, 1)));
  EXPECT_TRUE(Blank(s.At(23, 2)));
}

// ---- SavedImage

class SavedPicture : public ::testing::Test {
 protected:
  Screen s = Draw(kImages[2]);
};

TEST_F(SavedPicture, TouchesOnlyItsBox) {
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) {
      const bool inside = row >= 9 && row <= 13 && column >= 21 && column <= 61;
      EXPECT_EQ(s.At(row, column).written, inside) << row << "," << column;
    }
}

TEST_F(SavedPicture, FrameWithBrokenEdges) {
  EXPECT_EQ(s.At(9, 21).character, 0xDA);
  EXPECT_EQ(s.At(9, 61).character, 0xBF);
  EXPECT_EQ(s.At(13, 21).character, 0xC0);
  EXPECT_EQ(s.At(13, 61).character, 0xD9);
  for (int row = 10; row <= 12; ++row) {
    EXPECT_EQ(s.At(row, 21).character, 0xB3);
    EXPECT_EQ(s.At(row, 61).character, 0xB3);
  }
  for (int row : {9, 13}) {
    std::set<uint8_t> characters;
    for (int column = 22; column <= 60; ++column) characters.insert(s.At(row, column).character);
    EXPECT_EQ(characters, (std::set<uint8_t>{0xC4, 0x20, 0xFA})) << "row " << row;
  }
}

struct SavedLine {
  int row, column;
  const char* text;
};
const SavedLine kSavedLines[] = {
    {10, 29, ".oO OKε S0 Y0UR D0Nε Oo."},
    {11, 26, "N0W PRiVATε UPL0AD APPLY.KOV T0"},
    {12, 23, "0BLiViA  -·-  NUMBAH:  +31-555-0147-2"},
};

TEST_F(SavedPicture, LinesStandInABlankedBoxShadedWhiteAtTheEnds) {
  for (const SavedLine& line : kSavedLines) {
    SCOPED_TRACE(line.text);
    const std::string text = Cp437(line.text);
    const int last = line.column + static_cast<int>(text.size()) - 1;
    EXPECT_EQ(s.Text(line.row, line.column, static_cast<int>(text.size())), text);
    ExpectCells(s, line.row, line.row, 22, line.column - 1, Blank, "box inside not blank");
    ExpectCells(s, line.row, line.row, last + 1, 60, Blank, "box inside not blank");
    // From each end to the middle the letters only darken: white, light grey, dark grey.
    const int middle = (line.column + last) / 2;
    for (int direction : {1, -1}) {
      std::string shades;
      for (int column = direction > 0 ? line.column : last; direction > 0 ? column <= middle : column > middle;
           column += direction)
        if (s.At(line.row, column).character != 0x20) shades += "0123456789ABCDEF"[Foreground(s, line.row, column)];
      const size_t grey = shades.find_first_not_of('F');
      const size_t dark = shades.find_first_not_of("F7");
      EXPECT_EQ(shades.substr(0, 1), "F") << shades;
      EXPECT_NE(grey, dark) << "no light grey: " << shades;
      EXPECT_EQ(shades.find_first_not_of('8', dark), std::string::npos) << shades;
      EXPECT_EQ(shades.find('F', grey), std::string::npos) << shades;
    }
  }
  EXPECT_EQ(static_cast<uint8_t>(s.At(10, 35).character), 0xEE);  // the ε of "OKε"
  EXPECT_NE(s.Text(12, 23, 37).find("0BLiViA"), std::string::npos);
  EXPECT_NE(s.Text(12, 23, 37).find("NUMBAH: "), std::string::npos);
}

// ---- HelpImage1

class HelpPicture1 : public ::testing::Test {
 protected:
  Screen s = Draw(kImages[3]);
};

struct HelpText {
  int row, column;
  const char* text;
};
const HelpText kHelp1Texts[] = {
    {3, 19, "DAMN..... THiS APPLY iS N0T HARD iS iT??"},
    {6, 23, "CURSOR UP"},     {6, 42, "M0Vε CURS0R"},  {8, 23, "CURSOR D0WN"},  {8, 42, "M0Vε CURS0R"},
    {10, 23, "LEFT CURS0R"},  {10, 42, "CHANGE TUNE"}, {12, 23, "RIGHT CURSOR"}, {12, 42, "CHANGE TUNE"},
    {15, 25, "JEE..... THAT iS ALL ....."},
};

TEST_F(HelpPicture1, TitleInLightGreyWithHiddenDashes) {
  const std::string title = "- H E L P  S C R E E N -";
  EXPECT_EQ(s.Text(1, 27, static_cast<int>(title.size())), title);
  EXPECT_EQ(s.At(1, 27).attribute, 0x00);
  EXPECT_EQ(s.At(1, 50).attribute, 0x00);
  for (int column : {29, 31, 37, 47}) EXPECT_EQ(Foreground(s, 1, column), 7) << column;
  ExpectCells(s, 2, 2, 19, 59, [](const auto& c) { return c.character == 0xC4 && (c.attribute & 0x0F) == 7; },
              "row 2 line, light grey from end to end");
}

TEST_F(HelpPicture1, TextsStandInPlaceShadedFromWhite) {
  for (const HelpText& t : kHelp1Texts) {
    SCOPED_TRACE(t.text);
    const std::string text = Cp437(t.text);
    EXPECT_EQ(s.Text(t.row, t.column, static_cast<int>(text.size())), text);
    EXPECT_EQ(Foreground(s, t.row, t.column), 15);
    EXPECT_EQ(Foreground(s, t.row, t.column + 1), 7);
    EXPECT_EQ(Foreground(s, t.row, t.column + static_cast<int>(text.size()) - 1), 8);
  }
  EXPECT_EQ(static_cast<uint8_t>(s.At(6, 45).character), 0xEE);
}

TEST_F(HelpPicture1, PageCounterAndSignature) {
  EXPECT_EQ(s.Text(20, 20, 15), "[1/2] PgUp/PgDn");
  EXPECT_EQ(Foreground(s, 20, 21), 15);
  for (int column = 53; column <= 59; ++column) EXPECT_NE(s.At(20, column).character, 0x20) << column;
  EXPECT_EQ(s.At(20, 52).character, 0x20);
  EXPECT_EQ(s.At(20, 60).character, 0x20);
}

TEST_F(HelpPicture1, TextAreaHoldsOnlyTheTexts) {
  // Columns 19-58 of rows 3-17 are page 2's area: nothing of the side art reaches in.
  for (int row = 3; row <= 17; ++row)
    for (int column = 19; column <= 58; ++column) {
      const pictures_test::Cell& c = s.At(row, column);
      bool in_text = false;
      for (const HelpText& t : kHelp1Texts)
        in_text |= t.row == row && column >= t.column && column < t.column + static_cast<int>(Cp437(t.text).size());
      if (!in_text && c.character != 0x20) {
        EXPECT_EQ(c.character, 0xFA) << row << "," << column;  // the key list's leaders
      }
    }
}

TEST_F(HelpPicture1, BandCarriesTheGroupNameInWhiteOnRed) {
  EXPECT_EQ(s.Text(23, 31, 15), "KNIGHTS OF VOID");
  ExpectCells(s, 23, 23, 31, 45, [](const auto& c) { return (c.attribute & 0x7F) == 0x4F; }, "name not white on red");
  std::set<uint8_t> colours;
  for (int row = 21; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) {
      const pictures_test::Cell& c = s.At(row, column);
      if (c.character != 0x20 && !(row == 23 && column >= 31 && column <= 45)) colours.insert(c.attribute & 0x0F);
    }
  EXPECT_TRUE(colours.count(8));
  for (uint8_t colour : colours) EXPECT_TRUE(colour == 4 || colour == 7 || colour == 8 || colour == 12) << +colour;
}

TEST_F(HelpPicture1, SideArtDownBothSides) {
  for (int row = 1; row <= 20; ++row) {
    int left = 0, right = 0;
    for (int column = 1; column <= 17; ++column) left += s.At(row, column).character != 0x20;
    for (int column = 60; column <= 79; ++column) right += s.At(row, column).character != 0x20;
    EXPECT_GT(left, 2) << "row " << row;
    EXPECT_GT(right, 2) << "row " << row;
    EXPECT_EQ(s.At(row, 18).character, 0x20) << "row " << row;
  }
}

// ---- HelpImage2

TEST(HelpPicture2, WritesOnlyItsFourLinesFromColumnNineteen) {
  const Screen s = Draw(kImages[4]);
  const HelpText lines[] = {
      {3, 19, "HUH D0 Y0U NEED M0RE HELP THAN THAT...??"},
      {5, 19, "   Jεε i THOUGH i SAiD THAT WAS it????"},
      {8, 19, "         0KE 0NE M0RE THiNG....."},
  };
  for (const HelpText& line : lines) {
    SCOPED_TRACE(line.text);
    const std::string text = Cp437(line.text);
    EXPECT_EQ(s.Text(line.row, 19, static_cast<int>(text.size())), text);
    const int first = 19 + static_cast<int>(text.find_first_not_of(' '));
    EXPECT_EQ(Foreground(s, line.row, first), 15);
    EXPECT_EQ(Foreground(s, line.row, first + 1), 7);
    EXPECT_EQ(Foreground(s, line.row, 19 + static_cast<int>(text.size()) - 1), 8);
    EXPECT_TRUE(s.At(line.row, 19 + static_cast<int>(text.size()) - 1).written);
    EXPECT_FALSE(s.At(line.row, 19 + static_cast<int>(text.size())).written);
  }
  EXPECT_EQ(s.Text(10, 19, 5), "     ");
  EXPECT_NE(s.At(10, 24).character, 0x20);
  std::string author;
  for (int column = 24; column <= 58 && s.At(10, column).written; ++column) author += static_cast<char>(s.At(10, column).character);
  EXPECT_NE(author.find("QUiLLi0N"), std::string::npos) << author;
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column)
      if (s.At(row, column).written) {
        EXPECT_TRUE(row == 3 || row == 5 || row == 8 || row == 10) << row << "," << column;
        EXPECT_TRUE(column >= 19 && column <= 58) << row << "," << column;
      }
}

}  // namespace
