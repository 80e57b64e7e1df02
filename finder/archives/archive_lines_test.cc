/*
 * Checks the archive and member line makers against whole expected lines: the order of attribute
 * letters per archive kind, the size column that archive and member lines share, long names cut
 * with "~", sizes grouped or moved to a unit, and how names fill 12 cells when shown as characters
 * or as bytes. Every case uses default Formats with date and time widths of 8 and 6.
 */
#include "finder/archives/archive_lines.h"

#include <string>

#include <gtest/gtest.h>

#include "library/listing/formats.h"

namespace kestra {
namespace {

// 2021-03-04 05:06:08 in the DOS layout.
constexpr uint32_t kTime = 0x526428C4;

TEST(ArchiveLinesTest, AttributeLetterOrderPerKind) {
  // 0x21 is the read-only bit (0x01) plus the archive bit (0x20); ZIP puts r first, ARJ puts a
  // first.
  EXPECT_EQ(ArchiveAttrText(ArchiveKind::kZip, 0x21), "r..a");
  EXPECT_EQ(ArchiveAttrText(ArchiveKind::kArj, 0x21), "a..r");
  // 0x27 sets all four bits, so only the order of the letters differs between kinds.
  EXPECT_EQ(ArchiveAttrText(ArchiveKind::kLzh, 0x27), "ahsr");
  EXPECT_EQ(ArchiveAttrText(ArchiveKind::kZip, 0x27), "rhsa");
  EXPECT_EQ(ArchiveAttrText(ArchiveKind::kArj, 0x00), "....");
}

// The archive line spends "(", a 12-column name and 3 blanks before its size, while the member
// line spends "+ ", 12 columns and 2 blanks, so an 8-column size ends at the same column in both.
TEST(ArchiveLinesTest, ArchiveAndMemberLinesShareTheSizeColumn) {
  Formats formats;
  const ArchiveColumns widths{8, 6};
  FindRecord archive;
  archive.Name = "MEMBERS.ZIP";
  archive.Size = 613;
  archive.Time = kTime;
  archive.Attr = 0x01;
  const std::string line = ArchiveLine(ArchiveKind::kZip, archive, formats, widths,
                                       MemberNames::kBytes, CodePage::Cp437());
  // The name is lower-cased in A-Z only, and attribute 0x01 shows as "r..." for ZIP.
  EXPECT_EQ(line, "(members.zip         613  3.04.21  5:06a r...)");
  const std::string member =
      MemberLine(U"readme.txt", 6, kTime, formats, widths, MemberNames::kBytes);
  EXPECT_EQ(member, "+ readme.txt           6  3.04.21  5:06a");
  // Both size fields end in column 24.
  EXPECT_EQ(line.find("613") + 3, 24u);
  EXPECT_EQ(member.find('6') + 1, 24u);
}

TEST(ArchiveLinesTest, LongNamesAreCutAndLargeSizesMoveToAUnit) {
  Formats formats;
  const ArchiveColumns widths{8, 6};
  FindRecord archive;
  archive.Name = "A_Long_Archive_Name.zip";
  archive.Size = 123456789;
  archive.Time = kTime;
  const std::string line = ArchiveLine(ArchiveKind::kArj, archive, formats, widths,
                                       MemberNames::kBytes, CodePage::Cp437());
  // 123456789 bytes grouped would need more than 8 columns; 123456789 / 1024 is 120563, which
  // shows as "120'563K".
  EXPECT_EQ(line, "(a_long_arch~   120'563K  3.04.21  5:06a ....)");
  EXPECT_EQ(MemberLine(U"docs/readme.", 999999, kTime, formats, widths,
                       MemberNames::kBytes),
            "+ docs/readme.   999'999  3.04.21  5:06a");
  EXPECT_EQ(MemberLine(U"docs/readme.", 1234567, kTime, formats, widths,
                       MemberNames::kBytes),
            "+ docs/readme.    1'205K  3.04.21  5:06a");
  // Even the largest size keeps to the 8-column field.
  EXPECT_EQ(MemberLine(U"big", UINT64_MAX, kTime, formats, widths,
                       MemberNames::kBytes),
            "+ big             8'191P  3.04.21  5:06a");
}

TEST(ArchiveLinesTest, NamesInCharactersTakeTwelveCells) {
  Formats formats;
  const ArchiveColumns widths{8, 6};
  const std::string tail = "6  3.04.21  5:06a";
  struct Case {
    std::u32string name;
    MemberNames how;
    std::string line;
  } cases[] = {
      {U"readme.txt", MemberNames::kCharacters, "+ readme.txt" + std::string(11, ' ') + tail},
      {U"café.txt", MemberNames::kCharacters, "+ café.txt" + std::string(13, ' ') + tail},
      {U"cafe\u0301.txt", MemberNames::kCharacters,
       "+ cafe\u0301.txt" + std::string(13, ' ') + tail},
      // Twelve wide characters take 24 cells: ten of them and "~" fill 11,
      // a blank the twelfth.
      {U"日本語テキストファイル一", MemberNames::kCharacters,
       "+ 日本語テキ~" + std::string(10, ' ') + tail},
      {U"a日本語テキストファイル", MemberNames::kCharacters,
       "+ a日本語テキ~" + std::string(9, ' ') + tail},
      // A control character shows as its glyph.
      {U"a\u0001.txt", MemberNames::kCharacters, "+ a☺.txt" + std::string(15, ' ') + tail},
      // Bytes: each character is a byte, padded by bytes.
      {U"caf\u0082.txt", MemberNames::kBytes, "+ caf\x82.txt" + std::string(13, ' ') + tail},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MemberLine(c.name, 6, kTime, formats, widths, c.how), c.line) << c.line;

  FindRecord archive;
  archive.Size = 613;
  archive.Time = kTime;
  const std::string archive_tail = std::string(8, ' ') + "613  3.04.21  5:06a ....)";
  struct ArchiveCase {
    std::string name;
    MemberNames how;
    std::string line;
  } archive_cases[] = {
      {"\xC3\x9C" "bersicht-Archiv.ZIP", MemberNames::kCharacters,
       "(Übersicht-a~" + archive_tail},
      {"CAF\x82.ZIP", MemberNames::kCharacters, "(café.zip    " + archive_tail},
      {"CAF\x82.ZIP", MemberNames::kBytes, "(caf\x82.zip    " + archive_tail},
      {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x83\x86\xE3\x82\xAD.zip",
       MemberNames::kCharacters, "(日本語テキ.~" + archive_tail},
  };
  for (const ArchiveCase& c : archive_cases) {
    archive.Name = c.name;
    EXPECT_EQ(ArchiveLine(ArchiveKind::kZip, archive, formats, widths, c.how, CodePage::Cp437()), c.line)
        << c.line;
  }
}

}  // namespace
}  // namespace kestra
