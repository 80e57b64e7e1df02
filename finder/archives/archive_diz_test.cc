#include "finder/archives/archive_diz.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "finder/archives/arj_reader.h"
#include "finder/archives/member_bytes.h"
#include "finder/archives/zip_reader.h"
#include "library/text/diz_text.h"
#include "library/text/text_codec.h"
#include "testing/archives/archive_test_support.h"
#include "testing/archives/legacy_packers.h"

namespace kestra {
namespace {

constexpr char kGameDiz[] =
    "SUPER GAME v1.0 A game of skill and luck "
    "-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=- "
    "-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=- "
    "-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=- "
    "-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=- "
    "-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=- "
    "-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=- "
    "[1/1] Freeware, play it well, play it well";

/// The description line of an archive fixture in folder, or "(none)".
std::string DizOf(const std::string& name, const std::string& folder = "diz/") {
  const std::string archive = ReadFixture(folder + name);
  MemoryArchiveSource source(archive);
  BlockReader reader(4096);
  std::string bytes;
  const std::optional<ArchiveKind> kind = DizArchiveKind(name);
  if (!kind || !ReadArchiveDiz(*kind, &source, &reader, &bytes)) return "(none)";
  return ToDisplayUtf8(DizText(bytes, {}));
}

// What the real archivers wrote: ZIP stored and deflated, ARJ by every
// method, a DESC.SDI in place of a FILE_ID.DIZ, colour codes and CP437 box
// characters; and the archives whose description is not taken: one only
// in a subdirectory, one whose CRC-32 was flipped, one with none.
TEST(ArchiveDizTest, FindsTheDescriptionOfEachFixture) {
  struct Case {
    const char* archive;
    std::string text;
  };
  const Case cases[] = {
      {"stored.zip", kGameDiz},
      {"deflated.zip", kGameDiz},
      {"m0.arj", kGameDiz},
      {"m1.arj", kGameDiz},
      {"m2.arj", kGameDiz},
      {"m3.arj", kGameDiz},
      {"m4.arj", kGameDiz},
      {"sdi.zip", "DESC.SDI of a BBS Second line"},
      {"ansi.zip", "╔═══╗ HOT tool ║ BOX ║ v2"},
      {"nested.zip", "(none)"},
      {"badcrc.zip", "(none)"},
      {"plain.zip", "(none)"},
  };
  for (const Case& c : cases) EXPECT_EQ(DizOf(c.archive), c.text) << c.archive;
}

// The kinds beyond ZIP, ARJ, LZH and 7-Zip, and the checks of each: ARC's
// CRC-16 and RAR's CRC-32 of a stored member read in place, tar and ISO
// read in place without one, Cabinet and compressed tar through
// libarchive. A crunched ARC member has no reader here; a flipped CRC
// gives no text, whoever checks it (the ARJ decoder, libarchive for LZH).
TEST(ArchiveDizTest, FindsTheDescriptionOfEachKind) {
  struct Case {
    const char* archive;
    std::string text;
  };
  const Case cases[] = {
      {"stored.arc", "stored.arc DIZ from its archive"},
      {"stored4.rar", "stored4.rar DIZ from its archive"},
      {"stored5.rar", "stored5.rar DIZ from its archive"},
      {"plain.tar", "plain.tar DIZ from its archive"},
      {"packed.tgz", "packed.tgz DIZ from its archive"},
      {"packed.cab", "packed.cab DIZ from its archive"},
      {"plain.iso", "plain.iso DIZ from its archive"},
      {"sdi.tar", "DESC.SDI of a tar"},
      {"crunched.arc", "(none)"},
      {"badcrc.arc", "(none)"},
      {"badcrc4.rar", "(none)"},
      {"badcrc5.rar", "(none)"},
      {"badcrc.arj", "(none)"},
      {"badcrc.lzh", "(none)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DizOf(c.archive, "dizkinds/"), c.text) << c.archive;
  }
}

TEST(ArchiveDizTest, OnlyATopLevelMemberOfThatNameCounts) {
  EXPECT_TRUE(IsTopLevelMember("file_id.diz", "FILE_ID.DIZ"));
  EXPECT_TRUE(IsTopLevelMember("File_Id.Diz", "FILE_ID.DIZ"));
  EXPECT_FALSE(IsTopLevelMember("docs/FILE_ID.DIZ", "FILE_ID.DIZ"));
  EXPECT_FALSE(IsTopLevelMember("DOCS\\FILE_ID.DIZ", "FILE_ID.DIZ"));
  EXPECT_FALSE(IsTopLevelMember("FILE_ID.DIZ.BAK", "FILE_ID.DIZ"));
}

// Each ZIP method reaches its decoder with its parameters: shrink, reduce
// by the factor the method gives, implode with the window and literal
// tree its flags give.
TEST(ArchiveDizTest, ZipMethodsReachTheirDecoders) {
  const std::string diz = "ZIPPED BY PKZIP 1.10\r\nA DIZ of the eighties\r\n";
  struct Case {
    uint16_t method;
    uint16_t flags;
    std::string packed;
  };
  const Case cases[] = {
      {1, 0, ShrinkForTest(diz, 0)},
      {2, 0, ReduceForTest(diz, 1)},
      {3, 0, ReduceForTest(diz, 2)},
      {4, 0, ReduceForTest(diz, 3)},
      {5, 0, ReduceForTest(diz, 4)},
      {6, ImplodeFlags(false, false), ImplodeForTest(diz, false, false)},
      {6, ImplodeFlags(true, true), ImplodeForTest(diz, true, true)},
  };
  for (const Case& c : cases) {
    const std::string archive = ZipLocalMember("readme.txt", 0, 0, "hi", "hi") +
                                ZipLocalMember("FILE_ID.DIZ", c.method, c.flags, diz, c.packed);
    MemoryArchiveSource source(archive);
    BlockReader reader(4096);
    std::string bytes;
    ASSERT_TRUE(ReadArchiveDiz(ArchiveKind::kZip, &source, &reader, &bytes))
        << "method " << c.method;
    EXPECT_EQ(bytes, diz);
  }
  // An encrypted member, and a method no decoder reads, give nothing.
  for (auto [method, flags] : {std::pair<uint16_t, uint16_t>{0, 1}, {14, 0}}) {
    const std::string archive = ZipLocalMember("FILE_ID.DIZ", method, flags, diz, diz);
    MemoryArchiveSource source(archive);
    BlockReader reader(4096);
    std::string bytes;
    EXPECT_FALSE(ReadArchiveDiz(ArchiveKind::kZip, &source, &reader, &bytes)) << method;
  }
}

/// A ZIP whose only member, FILE_ID.DIZ, holds 4 GiB of "A"s, made up as
/// it is read: stored, or deflated as a run of stored deflate blocks of
/// 65,535 bytes each; counts the bytes read.
class HugeDizZip : public RandomAccessFile {
 public:
  explicit HugeDizZip(bool deflated = false) : deflated_(deflated) {
    header_ = "PK\x03\x04";
    auto put16 = [&](uint32_t v) {
      header_.push_back(static_cast<char>(v & 0xFF));
      header_.push_back(static_cast<char>((v >> 8) & 0xFF));
    };
    auto put32 = [&](uint32_t v) {
      put16(v & 0xFFFF);
      put16(v >> 16);
    };
    auto put64 = [&](uint64_t v) {
      put32(static_cast<uint32_t>(v));
      put32(static_cast<uint32_t>(v >> 32));
    };
    put16(45);
    put16(0);
    put16(deflated ? 8 : 0);
    put32(0x52642800);
    put32(0x12345678);
    put32(0xFFFFFFFF);
    put32(0xFFFFFFFF);
    put16(11);
    put16(20);
    header_ += "FILE_ID.DIZ";
    put16(1);
    put16(16);
    put64(kDataSize);
    put64(kDataSize);
  }
  static constexpr uint64_t kDataSize = (uint64_t{4} << 30) + 5;
  uint64_t Length() const override { return header_.size() + kDataSize; }
  int64_t ReadAt(uint64_t pos, uint8_t* out, size_t count) override {
    size_t n = 0;
    for (; n < count && pos + n < Length(); ++n) {
      out[n] = pos + n < header_.size() ? static_cast<uint8_t>(header_[pos + n])
                                        : DataByte(pos + n - header_.size());
    }
    bytes_read += n;
    return static_cast<int64_t>(n);
  }
  uint64_t bytes_read = 0;

 private:
  /// A block: a byte of 0 (not the last block, stored), the length FFFFh
  /// and its complement, then the bytes.
  uint8_t DataByte(uint64_t at) const {
    if (!deflated_) return 'A';
    const uint64_t in_block = at % (5 + 65535);
    return in_block == 0 ? 0x00 : in_block <= 2 ? 0xFF : in_block <= 4 ? 0x00 : 'A';
  }

  bool deflated_;
  std::string header_;
};

// A 4 GiB FILE_ID.DIZ, stored or deflated, gives its first 16 KiB and
// costs a few blocks.
TEST(ArchiveDizTest, AHugeDizIsReadOnlyToTheCap) {
  for (bool deflated : {false, true}) {
    HugeDizZip zip(deflated);
    BlockReader reader;
    std::string bytes;
    ASSERT_TRUE(ReadArchiveDiz(ArchiveKind::kZip, &zip, &reader, &bytes)) << deflated;
    EXPECT_EQ(bytes, std::string(kDizBytes, 'A')) << deflated;
    EXPECT_LT(zip.bytes_read, 4u * BlockReader::kMaxBufferSize) << deflated;
  }
}

// A file whose every read fails.
class FailingSource : public ArchiveSource {
 public:
  uint64_t Length() const override { return 1000; }
  int64_t ReadAt(uint64_t, uint8_t*, size_t) override { return -1; }
};

// The walk of the headers is handed on as the listing's reader hands it
// over, so that a listing may take it; and the description of an archive
// that its first read holds whole costs that one read, even when the
// member lies behind the block the walk ended on.
TEST(ArchiveDizTest, HandsTheWalkOnAndReadsASmallArchiveOnce) {
  struct Case {
    const char* archive;
    ArchiveKind kind;
    bool has_text;
  } cases[] = {
      {"stored.zip", ArchiveKind::kZip, true},
      {"deflated.zip", ArchiveKind::kZip, true},
      {"m2.arj", ArchiveKind::kArj, true},
      {"sdi.zip", ArchiveKind::kZip, true},
      {"nested.zip", ArchiveKind::kZip, false},
      {"badcrc.zip", ArchiveKind::kZip, false},
  };
  for (const Case& c : cases) {
    const std::string archive = ReadFixture(std::string("diz/") + c.archive);
    ASSERT_LE(archive.size(), BlockReader::kFirstRead) << c.archive;
    const MemberReader reader = c.kind == ArchiveKind::kZip ? ReadZipMembers
                                                            : ReadArjMembers;
    const RecordingVisitor listed = ReadMembers(reader, archive);

    CountingSource source(archive);
    BlockReader buffer;
    RecordingVisitor walk;
    bool walk_failed = true;
    std::string bytes;
    EXPECT_EQ(ReadArchiveDiz(c.kind, &source, &buffer, &bytes, &walk, &walk_failed),
              c.has_text)
        << c.archive;
    EXPECT_FALSE(walk_failed) << c.archive;
    EXPECT_EQ(walk.events, listed.events) << c.archive;
    EXPECT_EQ(source.reads, 1u) << c.archive;
  }
  // A read that fails during the walk is told.
  FailingSource failing;
  BlockReader buffer;
  RecordingVisitor walk;
  bool walk_failed = false;
  std::string bytes;
  EXPECT_FALSE(ReadArchiveDiz(ArchiveKind::kZip, &failing, &buffer, &bytes, &walk,
                              &walk_failed));
  EXPECT_TRUE(walk_failed);
}

}  // namespace
}  // namespace kestra
