#include "finder/archives/lzh_reader.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "finder/archives/archive_crc.h"
#include "library/platform/date_time.h"
#include "testing/archives/archive_test_support.h"

namespace kestra {
namespace {

using std::string_literals::operator""s;

RecordingVisitor ReadLzh(const std::string& bytes, size_t buffer_size = 65500) {
  return ReadMembers(ReadLzhMembers, bytes, buffer_size);
}

// The members of want and no message.
void ExpectListing(const RecordingVisitor& v,
                   const std::vector<ExpectedMember>& want,
                   const std::string& label) {
  ExpectMembers(v, want, label);
  EXPECT_TRUE(v.messages.empty()) << label;
}

// Sizes as "lhasa v" reports them.
const std::vector<ExpectedMember> kMembersLzh = {
    {"readme.txt", 6, 6, 0x20},
    {"docs\\readme.txt", 35, 29, 0x20},
    {"SUB\\Readme.Txt", 11, 11, 0x20},
    {"a_very_long_member_name.text", 17, 17, 0x20},
    {"a\\b.txt", 5, 5, 0x20},
    {"emptydir\\", 0, 0, 0x20},
};
const std::vector<ExpectedMember> kTree = {
    {"readme.txt", 6, 6, 0x20},
    {"sub\\", 0, 0, 0x20},
    {"sub\\nested\\", 0, 0, 0x20},
    {"sub\\nested\\long_name.text", 480, 24, 0x20},
    {"sub\\inner.txt", 11, 11, 0x20},
};

TEST(LzhReaderTest, EveryHeaderLevelGivesTheSameMembers) {
  // Level 0 stores "\" paths in the name; levels 1 and 2 keep the
  // directory in an extended header with FFh separators, level 1 counts
  // its extended headers in the compressed size, and level 2 keeps a UNIX
  // time and a header CRC.
  for (size_t size : {16u, 40u, 65500u}) {
    const std::string block = " block of " + std::to_string(size);
    for (const char* fixture : {"members.lzh", "level1.lzh", "level2.lzh"}) {
      ExpectListing(ReadLzh(ReadFixture(fixture), size), kMembersLzh,
                    fixture + block);
    }
    for (const char* fixture : {"tree0.lzh", "tree1.lzh", "tree2.lzh"}) {
      ExpectListing(ReadLzh(ReadFixture(fixture), size), kTree,
                    fixture + block);
    }
  }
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

// A level-0 header with its checksum: size, checksum, method, sizes, time,
// attribute, level, name, CRC.
std::string Header(const std::string& method, uint32_t csize, uint32_t size,
                   const std::string& name) {
  Bytes rest;
  rest.Text(method).U32(csize).U32(size).U32(kFixtureTime).U8(0x21).U8(0)
      .U8(static_cast<uint8_t>(name.size())).Text(name).U16(0);
  uint8_t sum = 0;
  for (char c : rest.str()) sum = static_cast<uint8_t>(sum + c);
  return Bytes().U8(static_cast<uint8_t>(rest.size())).U8(sum).str() +
         rest.str();
}

// A level-2 header with a header CRC: the given extended headers (type
// byte and data each) after the common one.
std::string Level2(const std::string& method, uint32_t csize, uint32_t size,
                   uint32_t unix_time,
                   const std::vector<std::string>& extended) {
  Bytes exts;
  // The common extended header, its CRC field 0 until computed.
  std::vector<std::string> all = {std::string("\0\0\0", 3)};
  all.insert(all.end(), extended.begin(), extended.end());
  for (size_t i = 0; i < all.size(); ++i) {
    exts.Text(all[i]);
    exts.U16(i + 1 < all.size() ? static_cast<uint16_t>(all[i + 1].size() + 2)
                                : 0);
  }
  const uint16_t total = static_cast<uint16_t>(26 + exts.size());
  std::string h = Bytes().U16(total).Text(method).U32(csize).U32(size)
                      .U32(unix_time).U8(0x20).U8(2).U16(0).U8('U')
                      .U16(static_cast<uint16_t>(all[0].size() + 2))
                      .str() + exts.str();
  Crc16 crc;
  for (char c : h) crc.Add(static_cast<uint8_t>(c));
  h[27] = static_cast<char>(crc.Value() & 0xFF);
  h[28] = static_cast<char>(crc.Value() >> 8);
  return h;
}

TEST(LzhReaderTest, FirstHeaderIsFoundBehindAStubOfAnyLength) {
  // stubbed.lzh: tree2.lzh behind 400 bytes that hold "-lh" decoys.
  ExpectListing(ReadLzh(ReadFixture("stubbed.lzh"), 16), kTree, "stubbed.lzh");
  const std::string member = Header("-lh0-", 0, 4, "x.c") + std::string(1, '\0');
  for (size_t stub : {253u, 254u, 1000u, 70000u}) {
    EXPECT_EQ(ReadLzh(std::string(stub, 'z') + member, 1000).events,
              std::vector<std::string>{"member x.c"})
        << stub;
  }
}

TEST(LzhReaderTest, HeadersFailingTheirChecksAreNotMembers) {
  std::string bad_sum = Header("-lh0-", 1, 1, "bad");
  bad_sum[1] = static_cast<char>(bad_sum[1] + 1);
  const std::string a = Header("-lh0-", 1, 1, "a") + "A";
  const std::string c = Header("-lh0-", 1, 1, "c") + "C";
  std::string tree2 = ReadFixture("tree2.lzh");
  ASSERT_EQ(tree2.substr(0x20, 10), "readme.txt");
  tree2[0x20] = 'R';  // the first header's CRC no longer matches
  struct Case {
    const char* label;
    std::string bytes;
    std::vector<std::string> events;
  };
  const std::vector<Case> cases = {
      {"checksum", a + bad_sum + "B" + c + std::string(1, '\0'),
       {"member a", "member c"}},
      {"level-2 CRC", tree2,
       {"member sub\\", "member sub\\nested\\",
        "member sub\\nested\\long_name.text", "member sub\\inner.txt"}},
      // An end-of-archive byte reached from a header ends the listing.
      {"end byte", a + std::string(1, '\0') + c, {"member a"}},
  };
  for (const Case& k : cases) {
    for (size_t size : {16u, 65500u}) {
      EXPECT_EQ(ReadLzh(k.bytes, size).events, k.events) << k.label;
    }
  }
}

TEST(LzhReaderTest, DirectoryPartsAreJoinedWithBackslashes) {
  const uint32_t stamp = 1614834368;  // 2021-03-04 05:06:08 UTC
  const std::string lzh =
      Level2("-lh0-", 0, 0, stamp,
             {std::string("\x01") + "f.txt", "\x02\xFF" "a\xFF\xFF" "b\xFF"}) +
      Level2("-lhd-", 0, 0, stamp, {std::string("\x02") + "only\xFF"}) +
      Level2("-lh0-", 0, 0, stamp, {std::string("\x01") + "top.txt"}) +
      std::string(1, '\0');
  const RecordingVisitor v = ReadLzh(lzh);
  EXPECT_EQ(v.events, (std::vector<std::string>{
                          "member a\\b\\f.txt", "member only\\",
                          "member top.txt"}));
  ASSERT_EQ(v.members.size(), 3u);
  EXPECT_EQ(v.members[0].Time, PackUnixTime(stamp));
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
  for (size_t cut = 5; cut < whole.size(); ++cut) {
    EXPECT_TRUE(ReadLzh(whole.substr(0, cut)).events.empty()) << cut;
  }
  EXPECT_EQ(ReadLzh(whole).events,
            std::vector<std::string>{"member abcdef.txt"});
  const std::string tree1 = ReadFixture("tree1.lzh");
  // Cut inside the first header's extended headers.
  EXPECT_TRUE(ReadLzh(tree1.substr(0, 0x26)).events.empty());
}

}  // namespace
}  // namespace kestra
