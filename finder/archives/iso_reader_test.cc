#include "finder/archives/iso_reader.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/archives/archive_test_support.h"
#include "testing/scoped_time_zone.h"

namespace kestra {
namespace {

RecordingVisitor ReadIso(const std::string& bytes, size_t buffer_size = 65500) {
  return ReadMembers(ReadIsoMembers, bytes, buffer_size);
}

class IsoReaderTest : public ::testing::Test {
 protected:
  ScopedTimeZone utc_{"UTC"};
};

const std::vector<std::pair<std::string, std::string>> kContents = {
    {"readme.txt", "Hello from an ISO image.\n"},
    {"docs/inner.txt", "Inner.\n"},
    {"docs/deep/note.txt", "Deep note.\n"},
    {"noext", "no ext\n"},
    {"docs/A Long Mixed-Case Name.text", "Long mixed-case name.\n"},
};

TEST_F(IsoReaderTest, EachNameFormListsTheTreeWithDataInPlace) {
  // Every image holds the same moment, recorded with the offsets of UTC,
  // UTC+5:30 and New York.
  struct Case {
    const char* fixture;
    std::vector<ExpectedMember> members;
    std::vector<std::pair<std::string, std::string>> in_place;
  };
  const Case cases[] = {
      {"plain.iso",
       {{"DOCS/", 0, 0, 0},
        {"DOCS/A_LONG_M.TEX", 22, 22, 0},
        {"DOCS/DEEP/", 0, 0, 0},
        {"DOCS/DEEP/NOTE.TXT", 11, 11, 0},
        {"DOCS/INNER.TXT", 7, 7, 0},
        {"NOEXT", 7, 7, 0},
        {"README.TXT", 25, 25, 0}},
       {{"DOCS/A_LONG_M.TEX", "Long mixed-case name.\n"},
        {"DOCS/DEEP/NOTE.TXT", "Deep note.\n"},
        {"DOCS/INNER.TXT", "Inner.\n"},
        {"NOEXT", "no ext\n"},
        {"README.TXT", "Hello from an ISO image.\n"}}},
      {"joliet.iso",
       {{"docs/", 0, 0, 0},
        {"docs/A Long Mixed-Case Name.text", 22, 22, 0},
        {"docs/deep/", 0, 0, 0},
        {"docs/deep/note.txt", 11, 11, 0},
        {"docs/inner.txt", 7, 7, 0},
        {"noext", 7, 7, 0},
        {"readme.txt", 25, 25, 0}},
       kContents},
      {"rr.iso",
       {{"docs/", 0, 0, 0},
        {"docs/A Long Mixed-Case Name.text", 22, 22, 0},
        {"docs/deep/", 0, 0, 0},
        {"docs/deep/note.txt", 11, 11, 0},
        {"docs/inner.txt", 7, 7, 0},
        {"noext", 7, 7, 0},
        {"readme.txt", 25, 25, 0}},
       kContents},
  };
  for (const Case& c : cases) {
    const std::string bytes = ReadFixture(c.fixture);
    for (size_t size : {16u, 3000u, 65500u}) {
      const std::string label =
          std::string(c.fixture) + " block of " + std::to_string(size);
      const RecordingVisitor v = ReadIso(bytes, size);
      // The order is that of the plain names, which differs by image.
      std::vector<SeenMember> seen = v.members;
      std::sort(seen.begin(), seen.end(),
                [](const SeenMember& a, const SeenMember& b) { return a.Name < b.Name; });
      RecordingVisitor sorted;
      sorted.members = seen;
      ExpectMembers(sorted, c.members, label);
      ExpectDataInPlace(v, bytes, c.in_place, label);
      EXPECT_TRUE(v.messages.empty()) << label;
    }
  }
}

// An image with a second session appended by xorriso lists the newest
// session's tree: the file the second session removed is gone, the one it
// added is there, and each one's data are those it wrote.
TEST_F(IsoReaderTest, AnAppendedSessionIsTheTreeListed) {
  const std::string bytes = ReadFixture("multisession.iso");
  const RecordingVisitor v = ReadIso(bytes);
  ExpectMembers(v, {{"one.txt", 4, 4, 0}, {"two.txt", 4, 4, 0}}, "multisession.iso");
  ExpectDataInPlace(v, bytes, {{"one.txt", "one\n"}, {"two.txt", "two\n"}},
                    "multisession.iso");
  EXPECT_TRUE(v.messages.empty());
}

TEST_F(IsoReaderTest, RockRidgeNamesWinOverJolietAndRelocatedDirectoriesStayPut) {
  const std::string bytes = ReadFixture("rrjoliet.iso");
  const RecordingVisitor v = ReadIso(bytes);
  std::vector<std::string> names;
  for (const SeenMember& m : v.members) names.push_back(m.Name);
  const std::string long_name =
      "a_name_longer_than_sixty_four_characters_that_joliet_cuts_short.txt";
  const std::string nine = "d1/d2/d3/d4/d5/d6/d7/d8/d9/nine.txt";
  for (const std::string& want :
       {long_name, nine, std::string("d1/d2/d3/d4/d5/d6/d7/d8/d9/"),
        std::string("docs/A Long Mixed-Case Name.text")}) {
    EXPECT_EQ(std::count(names.begin(), names.end(), want), 1) << want;
  }
  // The relocated directory is listed only where it belongs, and the
  // directory that held it not at all.
  for (const std::string& name : names) {
    EXPECT_EQ(name.find("rr_moved"), std::string::npos) << name;
  }
  ExpectDataInPlace(
      v, bytes,
      {{long_name, "Cut by Joliet.\n"},
       {nine, "Nine down.\n"},
       {"readme.txt", "Hello from an ISO image.\n"},
       {"docs/inner.txt", "Inner.\n"},
       {"docs/deep/note.txt", "Deep note.\n"},
       {"noext", "no ext\n"},
       {"docs/A Long Mixed-Case Name.text", "Long mixed-case name.\n"}},
      "rrjoliet.iso");
  EXPECT_TRUE(v.messages.empty());
}

/// The offset of the first directory record named name (plain form).
size_t RecordOf(const std::string& bytes, const std::string& name) {
  const size_t at = bytes.find(name);
  return at - 33;
}

void PutLe32(std::string* bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*bytes)[at + i] = static_cast<char>(v >> (8 * i));
}

TEST_F(IsoReaderTest, HostileImagesEndWithTheMessage) {
  const std::string plain = ReadFixture("plain.iso");
  const size_t docs = RecordOf(plain, std::string("\x04" "DOCS", 5)) + 1;
  const size_t deep = RecordOf(plain, std::string("\x04" "DEEP", 5)) + 1;
  const size_t readme = RecordOf(plain, "README.TXT;1");
  // DEEP pointing back at the root: a loop, read once.
  std::string loop = plain;
  const uint32_t root_extent =
      static_cast<uint8_t>(plain[16 * 2048 + 156 + 2]) |
      (static_cast<uint8_t>(plain[16 * 2048 + 156 + 3]) << 8);
  PutLe32(&loop, deep + 2, root_extent);
  // DOCS claiming a directory of 4 GiB - 1.
  std::string huge = plain;
  PutLe32(&huge, docs + 10, 0xFFFFFFFF);
  // README's data beyond the end of the image.
  std::string far = plain;
  PutLe32(&far, readme + 2, 0x00FFFFFF);
  // A record length too short to hold its fields.
  std::string short_record = plain;
  short_record[readme] = 20;
  struct Case {
    const char* label;
    std::string bytes;
    bool message;
  };
  const Case cases[] = {
      {"loop", loop, false},
      {"huge directory", huge, true},
      {"data beyond the end", far, true},
      {"short record", short_record, true},
      {"cut image", plain.substr(0, 20 * 2048), true},
      {"no descriptor", std::string(40000, '\0'), true},
      {"empty file", "", true},
  };
  for (const Case& c : cases) {
    for (size_t size : {16u, 65500u}) {
      const RecordingVisitor v = ReadIso(c.bytes, size);
      const std::vector<std::string> want =
          c.message ? std::vector<std::string>{kIsoDamaged, ""}
                    : std::vector<std::string>{};
      EXPECT_EQ(v.messages, want) << c.label;
      EXPECT_LE(v.members.size(), 7u) << c.label;
      if (c.message) {
        ASSERT_GE(v.events.size(), 2u) << c.label;
        EXPECT_EQ(v.events[v.events.size() - 2], std::string("message ") + kIsoDamaged)
            << c.label;
      }
    }
  }
}

}  // namespace
}  // namespace kestra
