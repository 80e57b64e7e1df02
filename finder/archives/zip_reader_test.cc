#include "finder/archives/zip_reader.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "finder/archives/member_match.h"
#include "testing/archives/archive_test_support.h"

namespace kestra {
namespace {

using std::string_literals::operator""s;

RecordingVisitor ReadZip(const std::string& bytes, size_t buffer_size = 65500) {
  return ReadMembers(ReadZipMembers, bytes, buffer_size);
}

// The short names (as a UTF-8 locale shows and matches them) of the
// members of a ZIP.
class ShortNames : public ArchiveVisitor {
 public:
  void Member(const ArchiveMember& m) override {
    names.emplace_back(MakeShortName(m, MemberNames::kCharacters, CodePage::Cp437()).view());
  }
  void Message(std::string_view) override {}
  std::vector<std::u32string> names;
};

std::vector<std::u32string> ShortNamesOf(const std::string& zip, size_t block) {
  MemoryArchiveSource source(zip);
  BlockReader buffer(block);
  ShortNames names;
  ReadZipMembers(&source, &buffer, &names);
  return names.names;
}

// A stored local header with the given flags, name and extra field area,
// one data byte, then the central directory's first signature.
std::string LocalHeader(uint16_t flags, std::string_view name,
                        std::string_view extra) {
  return Bytes()
      .U32(0x04034B50).U16(20).U16(flags).U16(0).U32(kFixtureTime).U32(0)
      .U32(1).U32(1).U16(uint16_t(name.size())).U16(uint16_t(extra.size()))
      .Text(name).Text(extra).Text("x")
      .U32(0x02014B50).str();
}

// An Info-ZIP Unicode path field: version, CRC-32 of the stored name, the
// UTF-8 name; size is the field's stated size.
std::string UnicodePath(uint8_t version, uint32_t crc, std::string_view utf8,
                        size_t size) {
  return Bytes().U16(0x7075).U16(uint16_t(size)).U8(version).U32(crc).Text(utf8).str();
}
std::string UnicodePath(uint8_t version, uint32_t crc, std::string_view utf8) {
  return UnicodePath(version, crc, utf8, 5 + utf8.size());
}

// CRC-32 of "caf\x82.txt" (CP437) and of 300 "x".
constexpr uint32_t kCafCp437Crc = 0xA0976E8F;
constexpr uint32_t kLongNameCrc = 0x1B432D13;

TEST(ZipReaderTest, NameDecision) {
  const std::string cp437 = "caf\x82.txt";
  const std::string utf8 = "caf\xC3\xA9.txt";
  const std::string kaffee = "Kaffee-\xC3\x9C" "bersicht.txt";
  const std::string timestamp = Bytes().U16(0x5455).U16(5).U8(1).U32(1).str();
  struct Case {
    const char* what;
    std::string zip;
    std::vector<std::u32string> names;
  } cases[] = {
      {"no flag, CP437 name", LocalHeader(0, cp437, ""), {U"café.txt"}},
      {"no flag, UTF-8 name", LocalHeader(0, utf8, ""), {U"café.txt"}},
      {"bit 11, UTF-8 name", LocalHeader(0x0800, utf8, ""), {U"café.txt"}},
      {"bit 11, a name that is no UTF-8", LocalHeader(0x0800, cp437, ""), {U"café.txt"}},
      {"Unicode path with the stored name's CRC",
       LocalHeader(0, cp437, UnicodePath(1, kCafCp437Crc, kaffee)), {U"kaffee-Übers"}},
      {"Unicode path after another field",
       LocalHeader(0, cp437, timestamp + UnicodePath(1, kCafCp437Crc, kaffee)),
       {U"kaffee-Übers"}},
      {"Unicode path with a wrong CRC: the stored name",
       LocalHeader(0, cp437, UnicodePath(1, kCafCp437Crc ^ 1, kaffee)), {U"café.txt"}},
      {"Unicode path of another version",
       LocalHeader(0, cp437, UnicodePath(2, kCafCp437Crc, kaffee)), {U"café.txt"}},
      {"Unicode path whose name is no UTF-8",
       LocalHeader(0, cp437, UnicodePath(1, kCafCp437Crc, "Kaffee\xFF.txt")),
       {U"café.txt"}},
      {"Unicode path with an empty name",
       LocalHeader(0, cp437, UnicodePath(1, kCafCp437Crc, "")), {U"café.txt"}},
      // The field says it is longer than the extra field area holds.
      {"Unicode path cut by the extra field area",
       LocalHeader(0, cp437, UnicodePath(1, kCafCp437Crc, kaffee, 40)), {U"café.txt"}},
      // Too short to hold a version and a CRC; the next field still counts.
      {"Unicode path of 3 bytes",
       LocalHeader(0, cp437,
                   Bytes().U16(0x7075).U16(3).Fill(3, 1).str() +
                       UnicodePath(1, kCafCp437Crc, kaffee)),
       {U"kaffee-Übers"}},
      {"Unicode path for a name of 300 bytes",
       LocalHeader(0, std::string(300, 'x'), UnicodePath(1, kLongNameCrc, kaffee)),
       {U"kaffee-Übers"}},
      {"Unicode path header cut by the end of the file",
       LocalHeader(0, cp437, UnicodePath(1, kCafCp437Crc, kaffee)).substr(0, 30 + 9 + 8),
       {}},
  };
  for (const Case& c : cases)
    for (size_t block : {16u, 65500u})
      EXPECT_EQ(ShortNamesOf(c.zip, block), c.names) << c.what << ", block " << block;
}

// The fixtures of names beyond ASCII (see tests/fixtures/archives).
TEST(ZipReaderTest, NamesOfTheFixturesInAUtf8Locale) {
  struct Case {
    const char* fixture;
    std::vector<std::u32string> names;
  } cases[] = {
      {"utf8_flag.zip", {U"café.txt", U"日本語テキスト.txt", U"Übersicht 20", U"readme.txt"}},
      {"unicode_path.zip", {U"Привет.txt", U"cafÉ.txt", U"version2.txt"}},
      {"cp437_names.zip", {U"cafÉ.txt", U"Übersicht.do", U"notes\\Ärger."}},
      {"utf8_names.zip", {U"café.txt", U"日本語テキスト.txt"}},
  };
  for (const Case& c : cases) {
    const std::string zip = ReadFixture(c.fixture);
    for (size_t block : {16u, 65500u})
      EXPECT_EQ(ShortNamesOf(zip, block), c.names) << c.fixture << ", block " << block;
  }
}

// Sizes as zipinfo reports them for the fixtures.
TEST(ZipReaderTest, ListsEveryMemberOfAWellFormedArchiveQuietly) {
  const std::string zip = ReadFixture("members.zip");
  ASSERT_FALSE(zip.empty());
  for (size_t size : {16u, 31u, 65500u}) {
    const RecordingVisitor v = ReadZip(zip, size);
    ExpectMembers(v,
                  {{"readme.txt", 6, 6, 0},
                   {"docs/readme.txt", 35, 24, 0},
                   {"SUB/Readme.Txt", 11, 11, 0},
                   {"a_very_long_member_name.text", 17, 17, 0},
                   {"a\\b.txt", 5, 5, 0}},
                  "members.zip, block of " + std::to_string(size));
    EXPECT_TRUE(v.messages.empty()) << "block of " << size;
  }
}

TEST(ZipReaderTest, StreamedMembersShowDescriptorSizesAndHideNothing) {
  const RecordingVisitor v = ReadZip(ReadFixture("streamed.zip"), 16);
  ExpectMembers(v,
                {{"readme.txt", 6, 8, 0},
                 {"docs/readme.txt", 35, 24, 0},
                 {"SUB/Readme.Txt", 11, 13, 0},
                 {"a_very_long_member_name.text", 17, 19, 0}},
                "streamed.zip");
  EXPECT_TRUE(v.messages.empty());
}

TEST(ZipReaderTest, StreamedZip64MemberUsesEightByteDescriptorSizes) {
  const RecordingVisitor v = ReadZip(ReadFixture("streamed_zip64.zip"));
  ASSERT_EQ(v.members.size(), 2u);
  EXPECT_EQ(v.members[0].Name, "-");
  EXPECT_EQ(v.members[0].Size, 20u);
  EXPECT_EQ(v.members[0].CompressedSize, 22u);
  EXPECT_EQ(v.members[1].Name, "readme.txt");
  EXPECT_EQ(v.members[1].Size, 6u);
  EXPECT_EQ(v.members[1].CompressedSize, 8u);
  EXPECT_TRUE(v.messages.empty());
}

TEST(ZipReaderTest, Zip64SizesComeFromTheExtraField) {
  const RecordingVisitor v = ReadZip(ReadFixture("zip64.zip"));
  ExpectMembers(v, {{"readme.txt", 6, 6, 0}, {"docs/readme.txt", 35, 24, 0}},
                "zip64.zip");
  EXPECT_TRUE(v.messages.empty());
}

TEST(ZipReaderTest, Zip64FieldIsFoundAmongOtherExtraFields) {
  const std::string zip = Bytes()
      .U32(0x04034B50).U16(45).U16(0).U16(0).U32(kFixtureTime).U32(0)
      .U32(0xFFFFFFFF).U32(0xFFFFFFFF).U16(1).U16(4 + 5 + 4 + 16)
      .Text("x")
      .U16(0x5455).U16(5).Fill(5, 1)
      .U16(0x0001).U16(16).U64(0x123456789ULL).U64(3)
      .Text("abc")
      .U32(0x02014B50).str();
  const RecordingVisitor v = ReadZip(zip);
  ASSERT_EQ(v.members.size(), 1u);
  EXPECT_EQ(v.members[0].Size, 0x123456789ULL);
  EXPECT_EQ(v.members[0].CompressedSize, 3u);
  EXPECT_TRUE(v.messages.empty());
}

TEST(ZipReaderTest, MessageCases) {
  struct Case {
    const char* fixture;
    std::vector<std::string> events;
  };
  const std::string missing =
      "message ZIP file error: local file header signature missing!";
  const std::vector<Case> cases = {
      {"empty.zip", {missing, "message "}},
      {"cut.zip", {"member readme.txt", missing, "message "}},
      // The file cut.zip was cut from lists every member and says nothing.
      {"members.zip",
       {"member readme.txt", "member docs/readme.txt", "member SUB/Readme.Txt",
        "member a_very_long_member_name.text", "member a\\b.txt"}},
  };
  for (const Case& c : cases) {
    const RecordingVisitor v = ReadZip(ReadFixture(c.fixture));
    EXPECT_EQ(v.events, c.events) << c.fixture;
  }
}

TEST(ZipReaderTest, ArchiveBehindAnyNumberOfBytesIsListedWhole) {
  // members.zip behind 1, 2 and 3 bytes, as zip made it.
  const std::vector<std::string> names = {
      "member readme.txt", "member docs/readme.txt", "member SUB/Readme.Txt",
      "member a_very_long_member_name.text", "member a\\b.txt"};
  for (const char* fixture : {"stub1.zip", "stub2.zip", "stub3.zip"}) {
    for (size_t size : {16u, 65500u}) {
      EXPECT_EQ(ReadZip(ReadFixture(fixture), size).events, names)
          << fixture << " block of " << size;
    }
  }
  // A hand-made member at every offset from 0 to 5.
  const std::string member = Bytes()
      .U32(0x04034B50).U16(20).U16(0).U16(0).U32(kFixtureTime).U32(0)
      .U32(1).U32(1).U16(1).U16(0).Text("q").Text("Z").str();
  const std::string central = Bytes().U32(0x02014B50).str();
  for (size_t stub = 0; stub <= 5; ++stub) {
    EXPECT_EQ(ReadZip(std::string(stub, 'P') + member + central).events,
              std::vector<std::string>{"member q"})
        << stub;
  }
}

TEST(ZipReaderTest, AllOnesSizeWithoutZip64FieldEndsQuietly) {
  const std::string zip = Bytes()
      .U32(0x04034B50).U16(20).U16(0).U16(0).U32(kFixtureTime).U32(0)
      .U32(0xFFFFFFFF).U32(0xFFFFFFFF).U16(1).U16(0).Text("a")
      .Fill(64, 0x50).str();
  const RecordingVisitor v = ReadZip(zip, 16);
  EXPECT_EQ(v.events, std::vector<std::string>{"member a"});
  EXPECT_EQ(v.members[0].CompressedSize, 0xFFFFFFFFu);
}

TEST(ZipReaderTest, HeaderCutShortIsNotAMember) {
  const std::string whole = ReadFixture("members.zip");
  // Cut inside the first header's name: nothing listed, nothing said.
  const RecordingVisitor v = ReadZip(whole.substr(0, 35));
  EXPECT_TRUE(v.events.empty());
  // Cut after the first member's data, that member is listed.
  const RecordingVisitor first = ReadZip(whole.substr(0, 46));
  ASSERT_EQ(first.members.size(), 1u);
  EXPECT_EQ(first.members[0].Name, "readme.txt");
}

TEST(ZipReaderTest, DescriptorMustMatchItsDistance) {
  // A decoy descriptor inside the data whose size does not match its
  // distance is passed over; the real one follows.
  const std::string data = Bytes().Text("ab").U32(0x08074B50).U32(0).U32(99)
                               .U32(99).Text("cd").str();
  const std::string zip = Bytes()
      .U32(0x04034B50).U16(20).U16(8).U16(0).U32(kFixtureTime).U32(0)
      .U32(0).U32(0).U16(1).U16(0).Text("s")
      .Text(data)
      .U32(0x08074B50).U32(0).U32(data.size()).U32(77)
      .U32(0x04034B50).U16(20).U16(0).U16(0).U32(kFixtureTime).U32(0)
      .U32(0).U32(0).U16(1).U16(0).Text("t")
      .U32(0x02014B50).str();
  const RecordingVisitor v = ReadZip(zip, 16);
  ASSERT_EQ(v.members.size(), 2u);
  EXPECT_EQ(v.members[0].CompressedSize, data.size());
  EXPECT_EQ(v.members[0].Size, 77u);
  EXPECT_EQ(v.members[1].Name, "t");
  EXPECT_TRUE(v.messages.empty());
}

TEST(ZipReaderTest, MissingDescriptorFallsBackToAByteByByteSearch) {
  // The next header stands 7 bytes into the streamed member's data.
  const std::string zip = Bytes()
      .U32(0x04034B50).U16(20).U16(8).U16(0).U32(kFixtureTime).U32(0)
      .U32(0).U32(0).U16(1).U16(0).Text("s")
      .Text("dataDAT")
      .U32(0x04034B50).U16(20).U16(0).U16(0).U32(kFixtureTime).U32(0)
      .U32(0).U32(0).U16(1).U16(0).Text("t")
      .str();
  const RecordingVisitor v = ReadZip(zip);
  EXPECT_EQ(v.events, (std::vector<std::string>{
                          "member s", "member t",
                          "message ZIP file error: local file header signature missing!",
                          "message "}));
  EXPECT_EQ(v.members[0].Size, 0u);
}

TEST(ZipReaderTest, ShortDescriptorAtTheEndIsFoundAfterAZip64Search) {
  // The ZIP64 member's search cannot see the 16-byte descriptor that ends
  // the file; the member after it must still find it.
  const std::string zip = Bytes()
      .U32(0x04034B50).U16(45).U16(8).U16(0).U32(kFixtureTime).U32(0)
      .U32(0xFFFFFFFF).U32(0xFFFFFFFF).U16(1).U16(20).Text("a")
      .U16(0x0001).U16(16).U64(0).U64(0)
      .U32(0x04034B50).U16(20).U16(8).U16(0).U32(kFixtureTime).U32(0)
      .U32(0).U32(0).U16(1).U16(0).Text("b")
      .U32(0x08074B50).U32(0).U32(0).U32(42).str();
  const RecordingVisitor v = ReadZip(zip);
  ASSERT_EQ(v.members.size(), 2u);
  EXPECT_EQ(v.members[1].Name, "b");
  EXPECT_EQ(v.members[1].Size, 42u);
}

TEST(ZipReaderTest, HeadersFarApartAreReadAboutAsLongAsTheLastOne) {
  // Members of 30,000 bytes: past each one's data the next header is read
  // in a window sized by the header before it. Names of one length cost
  // one read per header and copy little; a name far longer than the one
  // before, or a long extra field, costs more reads but lists the same.
  const std::string data(30000, 'd');
  struct Case {
    std::vector<std::string> names;
    std::vector<uint16_t> extra;  // extra field bytes of each member
    uint64_t max_reads;
    uint64_t max_bytes;
  } cases[] = {
      {std::vector<std::string>(20, "m00.dat"), std::vector<uint16_t>(20, 0), 21,
       BlockReader::kFirstRead + 20 * (30 + 7 + 64)},
      {{"a", std::string(300, 'b'), "c", std::string(1000, 'e')},
       {0, 0, 2000, 0}, 12, 12000},
  };
  for (const Case& c : cases) {
    Bytes zip;
    for (size_t i = 0; i < c.names.size(); ++i) {
      zip.U32(0x04034B50).U16(20).U16(0).U16(0).U32(kFixtureTime).U32(0)
          .U32(uint32_t(data.size())).U32(uint32_t(data.size()))
          .U16(uint16_t(c.names[i].size())).U16(c.extra[i])
          .Text(c.names[i]);
      // An unknown extra field filling the area.
      if (c.extra[i] > 0) zip.U16(0xCAFE).U16(uint16_t(c.extra[i] - 4)).Fill(c.extra[i] - 4, 'x');
      zip.Text(data);
    }
    zip.U32(0x02014B50).Fill(100);
    CountingSource source(zip.str());
    BlockReader buffer;
    RecordingVisitor v;
    ReadZipMembers(&source, &buffer, &v);
    ASSERT_EQ(v.members.size(), c.names.size()) << c.names.size() << " members";
    for (size_t i = 0; i < c.names.size(); ++i) {
      EXPECT_EQ(v.members[i].Name, c.names[i].substr(0, kMaxMemberName)) << i;
      EXPECT_EQ(v.members[i].Size, data.size()) << i;
    }
    EXPECT_TRUE(v.messages.empty());
    EXPECT_LE(source.reads, c.max_reads) << c.names.size() << " members";
    EXPECT_LE(source.bytes_read, c.max_bytes) << c.names.size() << " members";
  }
}

TEST(ZipReaderTest, ManyStreamedHeadersWithoutDescriptorsStayLinear) {
  // Each header would search to the end of the file; the search state
  // keeps the total work near the file's size.
  Bytes b;
  for (int i = 0; i < 20000; ++i) {
    b.U32(0x04034B50).U16(20).U16(8).U16(0).U32(kFixtureTime).U32(0)
        .U32(0).U32(0).U16(2).U16(0).Text("ab");
  }
  const RecordingVisitor v = ReadZip(b.str());
  EXPECT_EQ(v.members.size(), 20000u);
}

TEST(ZipReaderTest, ManyDecoyDescriptorsStayLinear) {
  // Every streamed header is followed by a descriptor whose size never
  // matches, so every search would run to the end of the file.
  Bytes b;
  for (int i = 0; i < 20000; ++i) {
    b.U32(0x04034B50).U16(20).U16(8).U16(0).U32(kFixtureTime).U32(0)
        .U32(0).U32(0).U16(2).U16(0).Text("ab")
        .U32(0x08074B50).U32(0).U32(0xFFFF).U32(0);
  }
  const RecordingVisitor v = ReadZip(b.str());
  EXPECT_EQ(v.members.size(), 20000u);
}

}  // namespace
}  // namespace kestra
