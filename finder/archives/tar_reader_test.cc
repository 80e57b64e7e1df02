#include "finder/archives/tar_reader.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/platform/date_time.h"
#include "testing/archives/archive_test_support.h"
#include "testing/scoped_time_zone.h"

namespace kestra {
namespace {

RecordingVisitor ReadTar(const std::string& bytes, size_t buffer_size = 65500) {
  return ReadMembers(ReadTarMembers, bytes, buffer_size);
}

class TarReaderTest : public ::testing::Test {
 protected:
  ScopedTimeZone utc_{"UTC"};
};

const std::string kReadme = "Hello from a tar archive.\n";
const std::string kLongName = std::string(120, 'f') + ".txt";
const std::string kDeep =
    "deep/" + std::string(60, 'd') + "/nested_file_name.txt";

TEST_F(TarReaderTest, FixturesListEveryNameSizeAndDataInPlace) {
  struct Case {
    const char* fixture;
    std::vector<ExpectedMember> members;
    std::vector<std::pair<std::string, std::string>> in_place;
  };
  const Case cases[] = {
      {"ustar.tar",
       {{"readme.txt", 26, 26, 0},
        {"docs/", 0, 0, 0},
        {"docs/inner.txt", 15, 15, 0},
        {kDeep.c_str(), 11, 11, 0}},
       {{"readme.txt", kReadme},
        {"docs/inner.txt", "An inner file.\n"},
        {kDeep, "Deep down.\n"}}},
      {"pax.tar",
       {{"readme.txt", 26, 26, 0}, {kLongName.c_str(), 13, 13, 0}},
       {{"readme.txt", kReadme}, {kLongName, "A long name.\n"}}},
      {"gnu.tar",
       {{"readme.txt", 26, 26, 0},
        {kLongName.c_str(), 13, 13, 0},
        {"link", 0, 0, 0}},
       {{"readme.txt", kReadme}, {kLongName, "A long name.\n"}}},
  };
  for (const Case& c : cases) {
    const std::string bytes = ReadFixture(c.fixture);
    for (size_t size : {16u, 700u, 65500u}) {
      const std::string label =
          std::string(c.fixture) + " block of " + std::to_string(size);
      const RecordingVisitor v = ReadTar(bytes, size);
      ExpectMembers(v, c.members, label);
      ExpectDataInPlace(v, bytes, c.in_place, label);
      EXPECT_TRUE(v.messages.empty()) << label;
    }
  }
}

// A GNU sparse file shows its real size and name, whichever of GNU's
// sparse formats stored it, as bsdtar -tv shows them; its data (the parts
// that are not holes) do not lie in place, the next member's do.
TEST_F(TarReaderTest, SparseFilesShowTheirRealSizeAndName) {
  for (const char* fixture :
       {"sparse00.tar", "sparse01.tar", "sparse10.tar", "sparsegnu.tar"}) {
    const std::string bytes = ReadFixture(fixture);
    for (size_t size : {16u, 65500u}) {
      const std::string label = std::string(fixture) + " block of " + std::to_string(size);
      const RecordingVisitor v = ReadTar(bytes, size);
      ExpectMembers(v, {{"holes.bin", 614400, 614400, 0}, {"readme.txt", 26, 26, 0}},
                    label);
      ASSERT_EQ(v.members.size(), 2u) << label;
      EXPECT_FALSE(v.members[0].DataInPlace) << label;
      ExpectDataInPlace(v, bytes, {{"readme.txt", kReadme}}, label);
      EXPECT_TRUE(v.messages.empty()) << label;
    }
  }
}

/// A header block with the given fields and a correct checksum.
std::string Header(const std::string& name, char type, uint64_t size,
                   uint64_t mtime = 1614834368) {
  std::string h(512, '\0');
  h.replace(0, name.size() < 100 ? name.size() : 100, name.substr(0, 100));
  char field[13];
  snprintf(field, sizeof field, "%011llo", static_cast<unsigned long long>(size));
  h.replace(124, 11, field);
  snprintf(field, sizeof field, "%011llo", static_cast<unsigned long long>(mtime));
  h.replace(136, 11, field);
  h[156] = type;
  h.replace(257, 6, std::string("ustar\0", 6));
  h.replace(263, 2, "00");
  h.replace(148, 8, "        ");
  unsigned sum = 0;
  for (unsigned char c : h) sum += c;
  snprintf(field, sizeof field, "%06o", sum);
  h.replace(148, 7, std::string(field, 7));
  return h;
}

std::string Padded(const std::string& data) {
  return data + std::string((512 - data.size() % 512) % 512, '\0');
}

std::string PaxRecord(const std::string& key, const std::string& value) {
  const std::string body = " " + key + "=" + value + "\n";
  size_t length = body.size() + 1;
  while (std::to_string(length).size() + body.size() != length) ++length;
  return std::to_string(length) + body;
}

TEST_F(TarReaderTest, PaxPathSizeAndMtimeOverrideTheHeader) {
  const std::string pax = PaxRecord("mtime", "1000000000.5") +
                          PaxRecord("path", "from/pax.txt") +
                          PaxRecord("size", "3") + PaxRecord("comment", "x");
  const std::string bytes = Header("PaxHeaders/a", 'x', pax.size()) +
                            Padded(pax) + Header("short.txt", '0', 0) +
                            Padded("abc") + std::string(1024, '\0');
  const RecordingVisitor v = ReadTar(bytes, 16);
  ASSERT_EQ(v.members.size(), 1u);
  EXPECT_EQ(v.members[0].Name, "from/pax.txt");
  EXPECT_EQ(v.members[0].Size, 3u);
  EXPECT_EQ(v.members[0].Time, PackUnixTime(1000000000));
  ExpectDataInPlace(v, bytes, {{"from/pax.txt", "abc"}}, "pax");
  EXPECT_TRUE(v.messages.empty());
}

TEST_F(TarReaderTest, FaultsGiveTheMembersBeforeThemThenTheMessage) {
  const std::string ustar = ReadFixture("ustar.tar");
  std::string flipped = ustar;
  flipped[1024 + 3] ^= 1;  // the name of docs/: its checksum fails
  std::string bad_size = Header("a.txt", '0', 0) + Header("b.txt", '0', 0);
  bad_size.replace(512 + 124, 3, "9z9");  // and the checksum fails too
  struct Case {
    const char* label;
    std::string bytes;
    size_t members;
  };
  const Case cases[] = {
      {"text", std::string(600, 'x'), 0},
      {"empty file", "", 0},
      {"checksum", flipped, 1},
      {"cut in a header", ustar.substr(0, 1024 + 100), 1},
      {"cut in data", ustar.substr(0, 512 + 10), 1},
      {"bad number", bad_size, 1},
  };
  for (const Case& c : cases) {
    for (size_t size : {16u, 65500u}) {
      const RecordingVisitor v = ReadTar(c.bytes, size);
      EXPECT_EQ(v.members.size(), c.members) << c.label;
      EXPECT_EQ(v.messages, (std::vector<std::string>{kTarDamaged, ""}))
          << c.label;
      EXPECT_EQ(v.events.size(), c.members + 2) << c.label;
    }
  }
}

TEST_F(TarReaderTest, EmptyArchiveAndMissingEndBlocksNeedNoMessage) {
  const std::string ustar = ReadFixture("ustar.tar");
  // Without its two zero blocks; and a last member without its padding.
  const std::string no_end = ustar.substr(0, ustar.size() - 1024);
  const std::string last = Header("last.txt", '0', 3) + "abc";
  for (const std::string& bytes :
       {std::string(10240, '\0'), no_end, last}) {
    const RecordingVisitor v = ReadTar(bytes);
    EXPECT_TRUE(v.messages.empty());
  }
  EXPECT_EQ(ReadTar(no_end).members.size(), 4u);
  EXPECT_EQ(ReadTar(last).members.size(), 1u);
}

TEST_F(TarReaderTest, EntriesWithoutDataOrWithDataOfTheirOwnKeepTheWalkInStep) {
  // A GNU dump directory carries its list of names as data; a symbolic
  // link's size field counts for nothing.
  const std::string bytes = Header("dumped", 'D', 10) + Padded("a\0b\0c\0d\0e\0") +
                            Header("link", '2', 700) + Header("sub/", '5', 0) +
                            Header("after.txt", '0', 2) + Padded("hi") +
                            std::string(1024, '\0');
  const RecordingVisitor v = ReadTar(bytes, 16);
  ExpectMembers(v,
                {{"dumped/", 0, 0, 0}, {"link", 0, 0, 0}, {"sub/", 0, 0, 0},
                 {"after.txt", 2, 2, 0}},
                "dump directory");
  ExpectDataInPlace(v, bytes, {{"after.txt", "hi"}}, "dump directory");
  EXPECT_TRUE(v.messages.empty());
}

TEST_F(TarReaderTest, HugeSizesAreCutNotFollowed) {
  // A base-256 size of 2^62 in a header whose checksum holds.
  std::string h = Header("huge.bin", '0', 0);
  std::string field(12, '\0');
  field[0] = static_cast<char>(0x80);
  field[4] = 0x40;  // 2^62
  h.replace(124, 12, field);
  h.replace(148, 8, "        ");
  unsigned sum = 0;
  for (unsigned char c : h) sum += c;
  char text[8];
  snprintf(text, sizeof text, "%06o", sum);
  h.replace(148, 7, std::string(text, 7));
  const RecordingVisitor v = ReadTar(h + std::string(512, 'x'));
  ASSERT_EQ(v.members.size(), 1u);
  EXPECT_EQ(v.members[0].Size, uint64_t{1} << 62);
  EXPECT_FALSE(v.members[0].DataInPlace);
  EXPECT_EQ(v.messages, (std::vector<std::string>{kTarDamaged, ""}));
}

}  // namespace
}  // namespace kestra
