#include "finder/archives/archive_lines.h"

#include <string>

#include <gtest/gtest.h>

#include "library/formats.h"

namespace kestra {
namespace {

// 2021-03-04 05:06:08 in the DOS layout.
constexpr uint32_t kTime = 0x526428C4;

TEST(ArchiveLinesTest, AttributeLetterOrderPerKind) {
  EXPECT_EQ(ArchiveAttrText(ArchiveKind::kZip, 0x21), "r..a");
  EXPECT_EQ(ArchiveAttrText(ArchiveKind::kArj, 0x21), "a..r");
  EXPECT_EQ(ArchiveAttrText(ArchiveKind::kLzh, 0x27), "ahsr");
  EXPECT_EQ(ArchiveAttrText(ArchiveKind::kZip, 0x27), "rhsa");
  EXPECT_EQ(ArchiveAttrText(ArchiveKind::kArj, 0x00), "....");
}

TEST(ArchiveLinesTest, ArchiveAndMemberLinesShareTheSizeColumn) {
  Formats formats;
  const ArchiveColumns widths{8, 6};
  FindRecord archive;
  archive.Name = "MEMBERS.ZIP";
  archive.Size = 613;
  archive.Time = kTime;
  archive.Attr = 0x01;
  const std::string line = ArchiveLine(ArchiveKind::kZip, archive, formats, widths);
  EXPECT_EQ(line, "(members.zip         613  3.04.21  5:06a r...)");
  const std::string member =
      MemberLine("readme.txt", 6, kTime, formats, widths);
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
  const std::string line = ArchiveLine(ArchiveKind::kArj, archive, formats, widths);
  EXPECT_EQ(line, "(a_long_arch~   120'563K  3.04.21  5:06a ....)");
  EXPECT_EQ(MemberLine("docs/readme.", 999999, kTime, formats, widths),
            "+ docs/readme.   999'999  3.04.21  5:06a");
  EXPECT_EQ(MemberLine("docs/readme.", 1234567, kTime, formats, widths),
            "+ docs/readme.    1'205K  3.04.21  5:06a");
  EXPECT_EQ(MemberLine("big", UINT64_MAX, kTime, formats, widths),
            "+ big             8'191P  3.04.21  5:06a");
}

}  // namespace
}  // namespace kestra
