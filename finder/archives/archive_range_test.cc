#include "finder/archives/archive_range.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "finder/archives/arj_reader.h"
#include "finder/archives/zip_reader.h"
#include "testing/archives/archive_test_support.h"
#include "testing/archives/legacy_packers.h"

namespace kestra {
namespace {

/// Every byte of source.
std::string AllBytes(ArchiveSource* source) {
  std::string bytes(static_cast<size_t>(source->Length()), '\0');
  const int64_t n =
      source->ReadAt(0, reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
  EXPECT_EQ(n, static_cast<int64_t>(bytes.size()));
  return bytes;
}

/// The members of a ZIP as its reader hands them over.
MemberCopies ZipMembersOf(const std::string& archive) {
  MemoryArchiveSource source(archive);
  BlockReader reader;
  MemberCopies seen;
  ReadZipMembers(&source, &reader, &seen);
  return seen;
}

struct PackedCase {
  const char* label;
  uint16_t method;
  uint16_t flags;
  std::string packed;
};

/// inner packed by every PKZIP 1 method the test packers write.
std::vector<PackedCase> OldZipMethods(const std::string& inner) {
  return {
      {"shrink", 1, 0, ShrinkForTest(inner, 0)},
      {"shrink, partial clearings", 1, 0, ShrinkForTest(inner, 50)},
      {"reduce 1", 2, 0, ReduceForTest(inner, 1)},
      {"reduce 2", 3, 0, ReduceForTest(inner, 2)},
      {"reduce 3", 4, 0, ReduceForTest(inner, 3)},
      {"reduce 4", 5, 0, ReduceForTest(inner, 4)},
      {"implode 4K", 6, ImplodeFlags(false, false), ImplodeForTest(inner, false, false)},
      {"implode 8K, literal tree", 6, ImplodeFlags(true, true),
       ImplodeForTest(inner, true, true)},
  };
}

// A ZIP inside a ZIP packed by shrink, reduce or implode comes out whole
// from the own decoders, and reads as the archive it is.
TEST(ArchiveRangeTest, AnInnerArchivePackedByAnOldZipMethodIsUnpacked) {
  const std::string inner = ReadFixture("members.zip");
  for (const PackedCase& c : OldZipMethods(inner)) {
    const std::string outer =
        ZipLocalMember("readme.txt", 0, 0, "hi", "hi") +
        ZipLocalMember("INNER.ZIP", c.method, c.flags, inner, c.packed);
    const MemberCopies seen = ZipMembersOf(outer);
    const ArchiveMember& member = seen.Named("INNER.ZIP");
    ASSERT_FALSE(member.DataInPlace) << c.label;
    MemoryArchiveSource source(outer);
    BlockReader buffer(512);
    std::unique_ptr<ArchiveSource> opened =
        OpenMemberAsArchive(ArchiveKind::kZip, &source, member, 1 << 20, &buffer);
    ASSERT_NE(opened, nullptr) << c.label;
    EXPECT_EQ(AllBytes(opened.get()), inner) << c.label;

    BlockReader again;
    RecordingVisitor listed;
    ReadZipMembers(opened.get(), &again, &listed);
    ASSERT_EQ(listed.members.size(), 5u) << c.label;
    EXPECT_EQ(listed.members[0].Name, "readme.txt") << c.label;
  }
}

// A packed inner archive whose CRC-32 does not match, whose packed data is
// cut, or that is larger than the limit is not looked into.
TEST(ArchiveRangeTest, AnInnerArchiveThatDoesNotUnpackSoundlyIsNotOpened) {
  const std::string inner = ReadFixture("members.zip");
  const std::string packed = ImplodeForTest(inner, true, false);
  const uint16_t flags = ImplodeFlags(true, false);
  const std::string sound = ZipLocalMember("inner.zip", 6, flags, inner, packed);
  std::string wrong_crc = sound;
  wrong_crc[14] = static_cast<char>(wrong_crc[14] ^ 0x01);
  const std::string cut =
      ZipLocalMember("inner.zip", 6, flags, inner, packed.substr(0, packed.size() / 2));
  struct Case {
    const char* label;
    std::string outer;
    uint64_t limit;
    bool opens;
  };
  const Case cases[] = {
      {"sound", sound, 1 << 20, true},
      {"exactly at the limit", sound, inner.size(), true},
      {"one byte over the limit", sound, inner.size() - 1, false},
      {"nesting off", sound, 0, false},
      {"CRC-32 flipped", wrong_crc, 1 << 20, false},
      {"packed data cut", cut, 1 << 20, false},
  };
  for (const Case& c : cases) {
    const MemberCopies seen = ZipMembersOf(c.outer);
    ASSERT_EQ(seen.members.size(), 1u) << c.label;
    MemoryArchiveSource source(c.outer);
    BlockReader buffer;
    std::unique_ptr<ArchiveSource> opened = OpenMemberAsArchive(
        ArchiveKind::kZip, &source, seen.members[0], c.limit, &buffer);
    EXPECT_EQ(opened != nullptr, c.opens) << c.label;
  }
}

bool AlwaysStop() { return true; }

// Ctrl-C during the unpacking leaves the inner archive unopened.
TEST(ArchiveRangeTest, AStopEndsTheUnpacking) {
  const std::string inner = ReadFixture("members.zip");
  const std::string outer =
      ZipLocalMember("inner.zip", 1, 0, inner, ShrinkForTest(inner, 0));
  const MemberCopies seen = ZipMembersOf(outer);
  MemoryArchiveSource source(outer);
  BlockReader buffer;
  buffer.SetStopQuery(AlwaysStop);
  EXPECT_EQ(OpenMemberAsArchive(ArchiveKind::kZip, &source, seen.members[0], 1 << 20,
                                &buffer),
            nullptr);
}

// A stored member is read where it lies, through the outer source; one
// whose header claims data past the end of the file is not.
TEST(ArchiveRangeTest, AStoredInnerArchiveIsReadInPlace) {
  const std::string inner = ReadFixture("members.zip");
  const std::string outer =
      ZipLocalMember("a.txt", 0, 0, "abc", "abc") + ZipLocalMember("in.zip", 0, 0, inner, inner);
  const MemberCopies seen = ZipMembersOf(outer);
  const ArchiveMember& member = seen.Named("in.zip");
  ASSERT_TRUE(member.DataInPlace);
  CountingSource source(outer);
  BlockReader buffer;
  std::unique_ptr<ArchiveSource> opened =
      OpenMemberAsArchive(ArchiveKind::kZip, &source, member, 0, &buffer);
  ASSERT_NE(opened, nullptr);
  EXPECT_NE(dynamic_cast<ArchiveRange*>(opened.get()), nullptr);
  EXPECT_EQ(source.reads, 0u);
  EXPECT_EQ(AllBytes(opened.get()), inner);

  ArchiveMember beyond = member;
  beyond.DataOffset = outer.size() - 10;
  EXPECT_EQ(OpenMemberAsArchive(ArchiveKind::kZip, &source, beyond, 0, &buffer), nullptr);
}

// Members that arj packed by each of its methods come out whole: the
// ARJ decoders serve an archive inside an ARJ file as they serve its
// FILE_ID.DIZ.
TEST(ArchiveRangeTest, MembersPackedByEachArjMethodAreUnpacked) {
  std::string text;
  for (int i = 0; i < 400; ++i) {
    text += "Line " + std::to_string(i % 23) + " of a description text, words words words.\r\n";
  }
  for (int method = 1; method <= 4; ++method) {
    const std::string archive = ReadFixture("methods" + std::to_string(method) + ".arj");
    MemberCopies seen;
    MemoryArchiveSource source(archive);
    BlockReader buffer;
    ReadArjMembers(&source, &buffer, &seen);
    const ArchiveMember& member = seen.Named("text.txt");
    ASSERT_EQ(member.Method, method);
    std::unique_ptr<ArchiveSource> opened =
        OpenMemberAsArchive(ArchiveKind::kArj, &source, member, 1 << 20, &buffer);
    ASSERT_NE(opened, nullptr) << "method " << method;
    EXPECT_EQ(AllBytes(opened.get()), text) << "method " << method;
  }
}

}  // namespace
}  // namespace kestra
