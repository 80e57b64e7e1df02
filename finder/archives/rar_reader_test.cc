#include "finder/archives/rar_reader.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "finder/archives/archive_crc.h"
#include "testing/archives/archive_test_support.h"
#include "testing/scoped_time_zone.h"

namespace kestra {
namespace {

RecordingVisitor ReadRar(const std::string& bytes, size_t buffer_size = 65500) {
  return ReadMembers(ReadRarMembers, bytes, buffer_size);
}

// The fixtures hold UTC times (RAR 5) and DOS times made for UTC.
class RarReaderTest : public ::testing::Test {
 protected:
  ScopedTimeZone utc_{"UTC"};
};

const std::string kReadme = "Hello from a RAR archive.\n";
const std::string kInner = "An inner file, stored.\n";

std::string Notes() {
  std::string s;
  for (int i = 0; i < 20; ++i) s += "notes ";
  return s;
}

const std::vector<ExpectedMember> kV4Members = {
    {"readme.txt", 26, 26, 0},
    {"docs/", 0, 0, 0},
    {"docs/inner.txt", 23, 23, 0},
    {"notes.txt", 120, 120, 0},
};

// The file copy shows the size of its source; the encrypted member its
// own size and its packed (encrypted) size.
const std::vector<ExpectedMember> kV5Members = {
    {"readme.txt", 26, 26, 0},
    {"docs/", 0, 0, 0},
    {"docs/inner.txt", 23, 23, 0},
    {"copy.txt", 26, 0, 0},
    {"secret.txt", 5, 32, 0},
};

// RAR 1.5-4 names with a Unicode form: the plain name in its code page
// (CP437, CP866) as stored, the Unicode name as UTF-8, both with "/"; the
// notes.txt of v4members.rar, whose Unicode form is plain ASCII, too.
TEST_F(RarReaderTest, Rar4UnicodeNamesComeBesideThePlainOnes) {
  struct Want {
    std::string plain;
    std::string unicode;
  };
  const std::vector<Want> want = {
      {"caf\x82.txt", "caf\xC3\xA9.txt"},
      {"???????.txt",
       "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x83\x86\xE3\x82\xAD"
       "\xE3\x82\xB9\xE3\x83\x88.txt"},
      {"\x8F\xE0\xA8\xA2\xA5\xE2/\xAC\xA8\xE0.txt",
       "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82/"
       "\xD0\xBC\xD0\xB8\xD1\x80.txt"},
      {"note ??.txt", "note \xF0\x9F\x8E\xB5.txt"},
      {"\x9A" "bersicht/", "\xC3\x9C" "bersicht/"},
  };
  const std::string bytes = ReadFixture("v4unicode.rar");
  for (size_t size : {16u, 65500u}) {
    MemoryArchiveSource source(bytes);
    BlockReader buffer(size);
    MemberCopies seen;
    ReadRarMembers(&source, &buffer, &seen);
    ASSERT_EQ(seen.members.size(), want.size()) << size;
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(seen.members[i].Name(), want[i].plain) << i;
      EXPECT_EQ(seen.members[i].Unicode(), want[i].unicode) << i;
      EXPECT_FALSE(seen.members[i].UnicodeCut) << i;
    }
    EXPECT_EQ(seen.members[4].Size, 0u);
  }
  const std::string v4 = ReadFixture("v4members.rar");
  MemoryArchiveSource source(v4);
  BlockReader buffer;
  MemberCopies seen;
  ReadRarMembers(&source, &buffer, &seen);
  EXPECT_EQ(seen.Named("notes.txt").Unicode(), "notes.txt");
  EXPECT_EQ(seen.Named("readme.txt").Unicode(), "");
}

TEST_F(RarReaderTest, StoredArchivesListEveryMemberWithItsDataInPlace) {
  struct Case {
    const char* fixture;
    const std::vector<ExpectedMember>* members;
    std::vector<std::pair<std::string, std::string>> in_place;
  };
  const Case cases[] = {
      {"v4members.rar", &kV4Members,
       {{"readme.txt", kReadme}, {"docs/inner.txt", kInner}, {"notes.txt", Notes()}}},
      {"v4stub.rar", &kV4Members,
       {{"readme.txt", kReadme}, {"docs/inner.txt", kInner}, {"notes.txt", Notes()}}},
      {"v5members.rar", &kV5Members,
       {{"readme.txt", kReadme}, {"docs/inner.txt", kInner}}},
      {"v5stub.rar", &kV5Members,
       {{"readme.txt", kReadme}, {"docs/inner.txt", kInner}}},
  };
  for (const Case& c : cases) {
    const std::string bytes = ReadFixture(c.fixture);
    for (size_t size : {16u, 100u, 65500u}) {
      const std::string label =
          std::string(c.fixture) + " block of " + std::to_string(size);
      const RecordingVisitor v = ReadRar(bytes, size);
      ExpectMembers(v, *c.members, label);
      ExpectDataInPlace(v, bytes, c.in_place, label);
      EXPECT_TRUE(v.messages.empty()) << label;
    }
  }
}

TEST_F(RarReaderTest, FaultsGiveTheMembersBeforeThemThenTheMessage) {
  const std::string v4 = ReadFixture("v4members.rar");
  const std::string v5 = ReadFixture("v5members.rar");
  std::string v4_flipped = v4;
  // The name of docs/inner.txt: its block's CRC no longer matches.
  v4_flipped[v4.find("docs\\inner")] ^= 0x20;
  std::string v5_flipped = v5;
  v5_flipped[v5.find("docs/inner")] ^= 0x20;
  struct Case {
    const char* label;
    std::string bytes;
    size_t members;
    const char* message;
  };
  const Case cases[] = {
      {"no RAR at all", "just some text, no archive\n", 0, kRarDamaged},
      {"empty file", "", 0, kRarDamaged},
      {"marker alone", "Rar!\x1a\x07\x00", 0, kRarDamaged},
      {"v4 CRC", v4_flipped, 2, kRarDamaged},
      {"v5 CRC", v5_flipped, 2, kRarDamaged},
      {"v4 cut in a header", v4.substr(0, v4.find("docs\\inner") - 3), 2,
       kRarDamaged},
      {"v4 cut in data", v4.substr(0, v4.find(kInner) + 5), 3, kRarDamaged},
      {"v5 cut before its end header", v5.substr(0, v5.size() - 8), 5,
       kRarDamaged},
      {"v4 locked", ReadFixture("v4locked.rar"), 0, kRarListEncrypted},
      {"v5 locked", ReadFixture("v5locked.rar"), 0, kRarListEncrypted},
      // The member over 4 GiB is whole in its header; its data are not.
      {"v4 large", ReadFixture("v4large.rar"), 2, kRarDamaged},
  };
  for (const Case& c : cases) {
    for (size_t size : {16u, 65500u}) {
      const RecordingVisitor v = ReadRar(c.bytes, size);
      EXPECT_EQ(v.members.size(), c.members) << c.label;
      EXPECT_EQ(v.messages, (std::vector<std::string>{c.message, ""}))
          << c.label;
      EXPECT_EQ(v.events.size(), c.members + 2) << c.label;
    }
  }
}

TEST_F(RarReaderTest, HighSizeFieldsGiveSizesOverFourGigabytes) {
  const RecordingVisitor v = ReadRar(ReadFixture("v4large.rar"));
  ASSERT_EQ(v.members.size(), 2u);
  EXPECT_EQ(v.members[1].Name, "huge.bin");
  EXPECT_EQ(v.members[1].Size, (uint64_t{1} << 32) + 5);
  EXPECT_EQ(v.members[1].CompressedSize, (uint64_t{1} << 32) + 5);
}

TEST_F(RarReaderTest, RarOneFiveToFourMayEndWithoutItsEndBlock) {
  const std::string v4 = ReadFixture("v4members.rar");
  const RecordingVisitor v = ReadRar(v4.substr(0, v4.size() - 7));
  ExpectMembers(v, kV4Members, "v4 without end block");
  EXPECT_TRUE(v.messages.empty());
}

TEST_F(RarReaderTest, EveryCutListsAPrefixAndEndsWithTheMessage) {
  // RAR 5 must end with its end header, so every shorter file is cut.
  const std::string v5 = ReadFixture("v5members.rar");
  for (size_t n = 0; n < v5.size(); ++n) {
    const RecordingVisitor v = ReadRar(v5.substr(0, n), 16);
    ASSERT_LE(v.members.size(), kV5Members.size()) << n;
    for (size_t i = 0; i < v.members.size(); ++i) {
      EXPECT_EQ(v.members[i].Name, kV5Members[i].name) << n;
    }
    EXPECT_EQ(v.messages, (std::vector<std::string>{kRarDamaged, ""})) << n;
  }
}

/// A RAR 5 archive of a main header and one crafted header.
std::string Rar5With(const std::string& header) {
  Bytes b;
  b.Text(std::string("Rar!\x1a\x07\x01\x00", 8));
  const std::string main = std::string("\x03\x01\x00\x00", 4);  // size 3
  Crc32 crc;
  crc.Add(reinterpret_cast<const uint8_t*>(main.data()), main.size());
  b.U32(crc.Value()).Text(main).Text(header);
  return b.str();
}

TEST_F(RarReaderTest, HostileSizeFieldsEndTheListingWithTheMessage) {
  const std::string cases[] = {
      // A header size vint running over ten bytes.
      std::string("\0\0\0\0\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01", 16),
      // A header size of 2^40.
      std::string("\0\0\0\0\x80\x80\x80\x80\x80\x20", 10),
      // A header size of 0.
      std::string("\0\0\0\0\x00", 5),
  };
  for (const std::string& h : cases) {
    const RecordingVisitor v = ReadRar(Rar5With(h));
    EXPECT_TRUE(v.members.empty());
    EXPECT_EQ(v.messages, (std::vector<std::string>{kRarDamaged, ""}));
  }
}

TEST_F(RarReaderTest, HugeDataSizeOfAGoodHeaderIsCut) {
  // A file header whose CRC holds and whose data size is 2^62.
  Bytes body;
  body.U8(2).U8(0x02);                                        // file, data
  body.Text(std::string("\x80\x80\x80\x80\x80\x80\x80\x80\x40", 9));  // 2^62
  body.U8(0).U8(5).U8(0x20).U8(0).U8(0).U8(1).Text("x");      // fields, name
  Bytes sized;
  sized.U8(static_cast<uint8_t>(body.size())).Text(body.str());
  Crc32 crc;
  crc.Add(reinterpret_cast<const uint8_t*>(sized.str().data()), sized.size());
  Bytes header;
  header.U32(crc.Value()).Text(sized.str());
  const RecordingVisitor v = ReadRar(Rar5With(header.str()));
  ASSERT_EQ(v.members.size(), 1u);
  EXPECT_EQ(v.members[0].Name, "x");
  EXPECT_EQ(v.members[0].CompressedSize, uint64_t{1} << 62);
  EXPECT_FALSE(v.members[0].DataInPlace);
  EXPECT_EQ(v.messages, (std::vector<std::string>{kRarDamaged, ""}));
}

/// A source in memory that counts its block reads.
class CountingSource : public MemoryArchiveSource {
 public:
  using MemoryArchiveSource::MemoryArchiveSource;
  int64_t ReadAt(uint64_t pos, uint8_t* out, size_t count) override {
    ++reads;
    return MemoryArchiveSource::ReadAt(pos, out, count);
  }
  int reads = 0;
};

TEST_F(RarReaderTest, MarkersBeforeLargeClaimedHeadersCostAFewPasses) {
  // 4,096 markers, each followed by a header claiming 1 MiB that lies
  // within the file: checking each would read 4 GiB.
  std::string bytes(2 << 20, '\0');
  const std::string claim = std::string("Rar!\x1a\x07\x01\x00", 8) +
                            std::string("\0\0\0\0\x80\x80\x40", 7);  // 2^20
  for (size_t at = 0; at + claim.size() < (64 << 10); at += 16) {
    bytes.replace(at, claim.size(), claim);
  }
  CountingSource source(bytes);
  BlockReader buffer;
  RecordingVisitor visitor;
  ReadRarMembers(&source, &buffer, &visitor);
  EXPECT_LT(source.reads, 1000);
  EXPECT_EQ(visitor.messages, (std::vector<std::string>{kRarDamaged, ""}));
}

}  // namespace
}  // namespace kestra
