#include "finder/archives/libarchive_reader.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "finder/archives/rar_reader.h"
#include "testing/archives/archive_test_support.h"
#include "testing/fake_shared_library.h"
#include "testing/fixtures.h"
#include "testing/scoped_time_zone.h"

namespace kestra {
namespace {

class LibarchiveReaderTest : public ::testing::Test {
 protected:
  RecordingVisitor List(ArchiveKind kind, const std::string& bytes,
                        BlockReader* buffer = nullptr,
                        const Libarchive& library = Libarchive::Shared()) {
    BlockReader own(4096);
    MemoryArchiveSource source(bytes);
    RecordingVisitor visitor;
    ReadLibarchiveMembers(kind, &source, buffer ? buffer : &own, &visitor, library);
    return visitor;
  }

  static std::vector<std::string> Names(const RecordingVisitor& v) {
    std::vector<std::string> names;
    for (const SeenMember& m : v.members) names.push_back(m.Name + "|" + std::to_string(m.Size));
    return names;
  }

  ScopedTimeZone utc_{"UTC"};
};

// The tree every fixture of these kinds holds, in the order 7-Zip keeps it
// (directories and empty files first) and in tar's.
const std::vector<std::string> kSevenZipOrder = {
    "bin/|0",          "docs/|0",       "docs/deep/|0",
    "empty.txt|0",     "bin/data.bin|5000", "docs/deep/leaf.txt|5",
    "docs/manual.doc|13200", "readme.txt|32"};
const std::vector<std::string> kTarOrder = {
    "readme.txt|32",   "bin/|0",          "bin/data.bin|5000",
    "docs/|0",         "docs/manual.doc|13200", "docs/deep/|0",
    "docs/deep/leaf.txt|5", "empty.txt|0"};

TEST_F(LibarchiveReaderTest, ListsEveryFixtureOfTheKinds) {
  struct Case {
    const char* fixture;
    ArchiveKind kind;
    const std::vector<std::string>* order;
  };
  const Case cases[] = {
      {"members.7z", ArchiveKind::kSevenZip, &kSevenZipOrder},
      {"solid.7z", ArchiveKind::kSevenZip, &kSevenZipOrder},
      {"packedhdr.7z", ArchiveKind::kSevenZip, &kSevenZipOrder},
      {"copyhdr.7z", ArchiveKind::kSevenZip, &kSevenZipOrder},
      // Encrypted data with names in plain: listed without a message.
      {"encdata.7z", ArchiveKind::kSevenZip, &kSevenZipOrder},
      {"members.tgz", ArchiveKind::kCompressedTar, &kTarOrder},
      {"members.tbz", ArchiveKind::kCompressedTar, &kTarOrder},
      {"members.txz", ArchiveKind::kCompressedTar, &kTarOrder},
      {"members.tzst", ArchiveKind::kCompressedTar, &kTarOrder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    const RecordingVisitor v = List(c.kind, ReadFixture(c.fixture));
    EXPECT_EQ(*c.order, Names(v));
    EXPECT_TRUE(v.messages.empty());
    for (const SeenMember& m : v.members) {
      EXPECT_EQ(kFixtureTime, m.Time) << m.Name;
      EXPECT_EQ(m.Size, m.CompressedSize) << m.Name;
      EXPECT_EQ(0, m.Attr) << m.Name;
    }
  }
}

TEST_F(LibarchiveReaderTest, CabinetPathsUseSlashes) {
  const RecordingVisitor v = List(ArchiveKind::kCabinet, ReadFixture("members.cab"));
  EXPECT_EQ((std::vector<std::string>{"readme.txt|32", "bin/data.bin|5000",
                                      "docs/manual.doc|13200",
                                      "docs/deep/leaf.txt|5", "empty.txt|0"}),
            Names(v));
  EXPECT_TRUE(v.messages.empty());
}

TEST_F(LibarchiveReaderTest, DamagedCutAndEncryptedArchivesSaySo) {
  struct Case {
    const char* name;
    ArchiveKind kind;
    std::string bytes;
    size_t members;
    const char* message;
  };
  const std::string seven = ReadFixture("members.7z");
  const std::string tgz = ReadFixture("members.tgz");
  const Case cases[] = {
      {"cut 7-Zip", ArchiveKind::kSevenZip, ReadFixture("cut.7z"), 0,
       "7-Zip file error: damaged or unreadable archive!"},
      // Only the last byte is missing: the end header is cut.
      {"7-Zip without its last byte", ArchiveKind::kSevenZip,
       seven.substr(0, seven.size() - 1), 0,
       "7-Zip file error: damaged or unreadable archive!"},
      {"encrypted names", ArchiveKind::kSevenZip, ReadFixture("encnames.7z"), 0,
       "7-Zip file error: the list of members is encrypted!"},
      {"not a 7-Zip file", ArchiveKind::kSevenZip, "just some text", 0,
       "7-Zip file error: damaged or unreadable archive!"},
      {"not a Cabinet", ArchiveKind::kCabinet, std::string(300, 'x'), 0,
       "Cabinet file error: damaged or unreadable archive!"},
      {"compressed tar cut in its first block", ArchiveKind::kCompressedTar,
       tgz.substr(0, tgz.size() / 2), 0,
       "tar file error: damaged or unreadable archive!"},
      {"empty file", ArchiveKind::kCompressedTar, "", 0,
       "tar file error: damaged or unreadable archive!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RecordingVisitor v = List(c.kind, c.bytes);
    EXPECT_EQ(c.members, v.members.size());
    EXPECT_EQ((std::vector<std::string>{c.message, ""}), v.messages);
  }
  // A compressed tar of 400 members cut at two thirds keeps the members
  // before the cut.
  const RecordingVisitor v = List(ArchiveKind::kCompressedTar, ReadFixture("cut.tgz"));
  EXPECT_GE(v.members.size(), 200u);
  EXPECT_LT(v.members.size(), 400u);
  EXPECT_EQ("f000.txt", v.members.front().Name);
  EXPECT_EQ((std::vector<std::string>{"tar file error: damaged or unreadable archive!", ""}),
            v.messages);
}

bool g_stop = false;
bool StopNow() { return g_stop; }

TEST_F(LibarchiveReaderTest, StopEndsTheListingWithoutAMessage) {
  BlockReader buffer(4096);
  buffer.SetStopQuery(&StopNow);
  g_stop = true;
  const RecordingVisitor v = List(ArchiveKind::kCompressedTar, ReadFixture("members.txz"), &buffer);
  g_stop = false;
  EXPECT_TRUE(v.members.empty());
  EXPECT_TRUE(v.messages.empty());
}

/// A source whose reads fail after its first bytes.
class FailingSource : public ArchiveSource {
 public:
  explicit FailingSource(std::string bytes) : bytes_(std::move(bytes)) {}
  uint64_t Length() const override { return bytes_.size(); }
  int64_t ReadAt(uint64_t pos, uint8_t* out, size_t count) override {
    if (pos > 0) return -1;
    return MemoryFile(bytes_.substr(0, 100)).ReadAt(pos, out, count);
  }

 private:
  std::string bytes_;
};

TEST_F(LibarchiveReaderTest, FailedReadMarksTheReaderFailed) {
  BlockReader buffer(64);
  FailingSource source(ReadFixture("members.tgz"));
  RecordingVisitor v;
  ReadLibarchiveMembers(ArchiveKind::kCompressedTar, &source, &buffer, &v);
  EXPECT_TRUE(buffer.Failed());
  EXPECT_TRUE(v.messages.empty());
}

TEST_F(LibarchiveReaderTest, UnpacksAMemberByNameAndSize) {
  struct Case {
    const char* fixture;
    ArchiveKind kind;
  };
  for (const Case& c : {Case{"solid.7z", ArchiveKind::kSevenZip},
                        Case{"members.cab", ArchiveKind::kCabinet},
                        Case{"members.tzst", ArchiveKind::kCompressedTar}}) {
    SCOPED_TRACE(c.fixture);
    const std::string bytes = ReadFixture(c.fixture);
    MemoryArchiveSource source(bytes);
    ArchiveMember member;
    for (char ch : std::string("docs/manual.doc")) member.AppendNameByte(ch);
    member.Size = 13200;
    std::string out;
    ASSERT_EQ(LibarchiveUnpack::kDone,
              UnpackWithLibarchive(c.kind, &source, member, 100, nullptr, &out));
    std::string manual;
    while (manual.size() < 100) manual += "a line of a longer document that packs well\n";
    EXPECT_EQ(manual.substr(0, 100), out);
    member.Size = 13201;  // no such member
    EXPECT_EQ(LibarchiveUnpack::kNotFound,
              UnpackWithLibarchive(c.kind, &source, member, 100, nullptr, &out));
  }
}

// A system without libarchive, or with one that lacks a function the
// readers call, reads every archive of its kinds as one it cannot read:
// the listing says so, and no member is unpacked.
TEST_F(LibarchiveReaderTest, WithoutTheLibraryArchivesAreUnreadable) {
  struct Case {
    const char* name;
    std::set<std::string> missing_libraries;
    std::set<std::string> missing_symbols;
    bool loaded;
  };
  const Case cases[] = {
      {"all there", {}, {}, true},
      {"no library", {kLibarchiveName}, {}, false},
      {"no zstd filter", {}, {"archive_read_support_filter_zstd"}, false},
      {"no entry names", {}, {"archive_entry_pathname"}, false},
  };
  struct Archive {
    const char* fixture;
    ArchiveKind kind;
    size_t members;
    const char* message;
  };
  const Archive archives[] = {
      {"members.7z", ArchiveKind::kSevenZip, 8,
       "7-Zip file error: damaged or unreadable archive!"},
      {"members.cab", ArchiveKind::kCabinet, 5,
       "Cabinet file error: damaged or unreadable archive!"},
      {"members.tgz", ArchiveKind::kCompressedTar, 8,
       "tar file error: damaged or unreadable archive!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSharedLibraryLoader loader;
    loader.missing_libraries = c.missing_libraries;
    loader.missing_symbols = c.missing_symbols;
    const Libarchive library(&loader);
    EXPECT_EQ(c.loaded, library.Loaded());
    EXPECT_EQ(std::vector<std::string>{kLibarchiveName}, loader.opened);
    for (const Archive& a : archives) {
      SCOPED_TRACE(a.fixture);
      const std::string bytes = ReadFixture(a.fixture);
      const RecordingVisitor v = List(a.kind, bytes, nullptr, library);
      if (c.loaded) {
        EXPECT_EQ(a.members, v.members.size());
        EXPECT_TRUE(v.messages.empty());
      } else {
        EXPECT_TRUE(v.members.empty());
        EXPECT_EQ((std::vector<std::string>{a.message, ""}), v.messages);
      }
      MemoryArchiveSource source(bytes);
      ArchiveMember member;
      for (char ch : std::string("readme.txt")) member.AppendNameByte(ch);
      member.Size = 32;
      std::string out = "left over";
      EXPECT_EQ(c.loaded ? LibarchiveUnpack::kDone : LibarchiveUnpack::kNotFound,
                UnpackWithLibarchive(a.kind, &source, member, 100, nullptr, &out,
                                     library));
      EXPECT_EQ(c.loaded ? 32u : 0u, out.size());
    }
  }
}

// libarchive names a RAR 1.5-4 member by its Unicode form: a member is
// found by that name as by its plain one.
TEST_F(LibarchiveReaderTest, FindsARarMemberByItsUnicodeName) {
  const std::string bytes = ReadFixture("v4unicode.rar");
  MemoryArchiveSource source(bytes);
  BlockReader buffer;
  MemberCopies seen;
  ReadRarMembers(&source, &buffer, &seen);
  ASSERT_EQ(seen.members.size(), 5u);
  for (size_t i = 0; i < 4; ++i) {
    std::string out;
    EXPECT_EQ(LibarchiveUnpack::kDone,
              UnpackWithLibarchive(ArchiveKind::kRar, &source, seen.members[i], 100,
                                   nullptr, &out))
        << seen.members[i].Unicode();
    EXPECT_EQ(out, "Hello from a RAR archive.\n");
  }
  ArchiveMember other = seen.members[1];
  other.ClearUnicodeName();
  for (char c : std::string("\xE6\x97\xA5.txt")) other.AppendUnicodeByte(c);
  std::string out;
  EXPECT_EQ(LibarchiveUnpack::kNotFound,
            UnpackWithLibarchive(ArchiveKind::kRar, &source, other, 100, nullptr, &out));
}

}  // namespace
}  // namespace kestra
