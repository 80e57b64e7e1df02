#include "finder/archives/lzh_reader.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/archives/archive_test_support.h"

namespace kestra {
namespace {

using std::string_literals::operator""s;

RecordingVisitor ReadLzh(const std::string& bytes, size_t buffer_size = 65500) {
  return ReadMembers(ReadLzhMembers, bytes, buffer_size);
}

// Sizes as "lha v" reports them.
const std::vector<ExpectedMember> kMembers = {
    {"readme.txt", 6, 6, 0x20},
    {"docs\\readme.txt", 35, 29, 0x20},
    {"SUB\\Readme.Txt", 11, 11, 0x20},
    {"a_very_long_member_name.text", 17, 17, 0x20},
    {"a\\b.txt", 5, 5, 0x20},
    {"emptydir\\", 0, 0, 0x20},
};

TEST(LzhReaderTest, LevelZeroAndOneArchivesListEveryMember) {
  for (size_t size : {16u, 40u, 65500u}) {
    const std::string label = "members.lzh, block of " + std::to_string(size);
    const RecordingVisitor v = ReadLzh(ReadFixture("members.lzh"), size);
    ExpectMembers(v, kMembers, label);
    EXPECT_TRUE(v.messages.empty()) << label;
  }
  const RecordingVisitor v1 = ReadLzh(ReadFixture("level1.lzh"));
  ASSERT_EQ(v1.members.size(), 6u);
  EXPECT_EQ(v1.members[0].Name, "readme.txt");
  EXPECT_EQ(v1.members[0].Size, 6u);
  EXPECT_EQ(v1.members[5].Size, 0u);
}

TEST(LzhReaderTest, HeadersAcrossBlockBoundariesAreAllFound) {
  const std::string big = ReadFixture("big.lzh");
  ASSERT_GT(big.size(), 65500u);
  const std::vector<uint64_t> sizes = {11500, 8901, 8924, 8947,
                                       8970,  8993, 9016, 9039};
  for (size_t block : {65500u, 1000u, 16u}) {
    const RecordingVisitor v = ReadLzh(big, block);
    ASSERT_EQ(v.members.size(), sizes.size()) << block;
    for (size_t i = 0; i < sizes.size(); ++i) {
      EXPECT_EQ(v.members[i].Name, "part" + std::to_string(i + 1) + ".txt");
      EXPECT_EQ(v.members[i].Size, sizes[i]);
      EXPECT_EQ(v.members[i].CompressedSize, sizes[i]);
    }
  }
}

TEST(LzhReaderTest, NothingIsPrintedForShortOrForeignFiles) {
  const std::vector<std::string> inputs = {
      "", ReadFixture("tiny.lzh"), "-lh", "xx-lh", "xx-lh0-",
      std::string(300, 'q') + "-lh0-" + std::string(20, '\0'),
      ReadFixture("members.zip")};
  for (const std::string& in : inputs) {
    const RecordingVisitor v = ReadLzh(in);
    EXPECT_TRUE(v.events.empty()) << in.size();
  }
  // The same reader lists a whole archive, and one cut after its first
  // member lists that member.
  const std::string whole = ReadFixture("members.lzh");
  EXPECT_EQ(ReadLzh(whole).members.size(), 6u);
  EXPECT_EQ(ReadLzh(whole.substr(0, 40)).events,
            std::vector<std::string>{"member readme.txt"});
}

// A level-0 header: size, checksum, method, sizes, time, attribute,
// level, name, CRC.
std::string Header(const std::string& method, uint32_t csize, uint32_t size,
                   const std::string& name) {
  Bytes b;
  b.U8(static_cast<uint8_t>(22 + name.size())).U8(0).Text(method).U32(csize)
      .U32(size).U32(kFixtureTime).U8(0x21).U8(0)
      .U8(static_cast<uint8_t>(name.size())).Text(name).U16(0);
  return b.str();
}

TEST(LzhReaderTest, SearchTextHoldsAtMost255Characters) {
  // "-lh" ending at the 255th byte a search reads is found; one byte later
  // it is not.
  const std::string member = Header("-lh0-", 0, 4, "x.c");
  const std::string found = "\x01\x02" + std::string(252, 'z') + member.substr(2);
  EXPECT_EQ(ReadLzh(found).events, std::vector<std::string>{"member x.c"});
  const std::string missed = "\x01\x02" + std::string(253, 'z') + member.substr(2);
  EXPECT_TRUE(ReadLzh(missed).events.empty());
}

TEST(LzhReaderTest, UnknownMethodsArePassedOverAndHugeSizesEndTheListing) {
  const std::string lzh = Header("-lz4-", 0, 1, "skip") +
                          Header("-lh5-", 2, 7, "keep") + "dd" +
                          Header("-lh0-", 0xFFFFFFFF, 1, "huge") +
                          Header("-lh0-", 0, 1, "after") + "\0"s;
  const RecordingVisitor v = ReadLzh(lzh, 16);
  EXPECT_EQ(v.events, (std::vector<std::string>{"member keep", "member huge"}));
  EXPECT_EQ(v.members[0].Attr, 0x21);
}

TEST(LzhReaderTest, HeaderCutShortIsNotAMember) {
  const std::string whole = Header("-lh0-", 0, 4, "abcdef.txt");
  for (size_t cut = 5; cut < whole.size() - 2; ++cut) {
    EXPECT_TRUE(ReadLzh(whole.substr(0, cut)).events.empty()) << cut;
  }
  // Ending right after the name is a complete header.
  EXPECT_EQ(ReadLzh(whole.substr(0, whole.size() - 2)).events,
            std::vector<std::string>{"member abcdef.txt"});
}

TEST(LzhReaderTest, LevelTwoHeadersDoNotDerailTheReader) {
  // Read with the level-0 layout they come out wrong, but the reader ends.
  const RecordingVisitor v = ReadLzh(ReadFixture("level2.lzh"));
  EXPECT_TRUE(v.messages.empty());
  EXPECT_LE(v.members.size(), 6u);
}

}  // namespace
}  // namespace kestra
