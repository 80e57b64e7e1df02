#include "finder/archives/arj_decoder.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "finder/archives/arj_reader.h"
#include "testing/archives/archive_test_support.h"

namespace kestra {
namespace {

/// The text file that make_packed_fixtures.sh packs.
std::string FixtureText() {
  std::string text;
  for (int i = 0; i < 400; ++i) {
    text += "Line " + std::to_string(i % 23) + " of a description text, words words words.\r\n";
  }
  return text;
}

UnpackResult Unpack(const std::string& archive, const ArchiveMember& m,
                    size_t cap, std::string* out, size_t block = 4096) {
  MemoryArchiveSource source(archive);
  BlockReader reader(block);
  reader.Open(&source);
  reader.SeekTo(m.DataOffset);
  PackedInput in(&reader, m.CompressedSize);
  PackedMember member;
  member.Size = m.Size;
  member.Crc = m.Crc;
  return m.Method == 4 ? ArjDecodeFast(&in, member, cap, out)
                       : ArjDecode(&in, member, cap, out);
}

// What arj 3.10 packs with each method comes back whole, its CRC-32
// matching: text, every byte value, one byte, an empty file and a long
// run (over the 26,624-byte window), through a 16-byte block as through a
// large one.
TEST(ArjDecoderTest, UnpacksWhatArjPackedByEachMethod) {
  for (int method = 1; method <= 4; ++method) {
    const std::string archive = ReadFixture("methods" + std::to_string(method) + ".arj");
    MemberCopies seen;
    MemoryArchiveSource source(archive);
    BlockReader reader;
    ReadArjMembers(&source, &reader, &seen);
    ASSERT_EQ(seen.members.size(), 6u);
    int packed = 0;
    for (const ArchiveMember& m : seen.members) {
      ASSERT_TRUE(m.PackedKnown);
      if (m.Method == 0) continue;
      EXPECT_EQ(m.Method, method) << m.Name();
      ++packed;
      for (size_t block : {size_t{16}, size_t{65500}}) {
        std::string out;
        EXPECT_EQ(Unpack(archive, m, 1 << 20, &out, block), UnpackResult::kComplete)
            << "method " << method << " " << m.Name();
        EXPECT_EQ(out.size(), m.Size);
        if (m.Name() == "text.txt") {
          EXPECT_EQ(out, FixtureText());
        }
        if (m.Name() == "run.bin") {
          EXPECT_EQ(out.substr(0, 30000), std::string(30000, 'z'));
        }
      }
    }
    EXPECT_GE(packed, 3) << "method " << method;
  }
}

TEST(ArjDecoderTest, StopsAtTheCapWithTheFirstBytes) {
  for (int method : {1, 4}) {
    const std::string archive = ReadFixture("methods" + std::to_string(method) + ".arj");
    MemberCopies seen;
    MemoryArchiveSource source(archive);
    BlockReader reader;
    ReadArjMembers(&source, &reader, &seen);
    std::string out;
    EXPECT_EQ(Unpack(archive, seen.members[0], 1234, &out), UnpackResult::kCapped);
    EXPECT_EQ(out, FixtureText().substr(0, 1234));
  }
}

// A flipped CRC gives a mismatch; packed data cut short or changed gives
// damage or a mismatch, never the text.
TEST(ArjDecoderTest, AWrongCrcOrDamagedDataGivesNoBytes) {
  for (int method = 1; method <= 4; ++method) {
    std::string archive = ReadFixture("methods" + std::to_string(method) + ".arj");
    MemberCopies seen;
    MemoryArchiveSource source(archive);
    BlockReader reader;
    ReadArjMembers(&source, &reader, &seen);
    ArchiveMember m = seen.members[0];
    std::string out;
    m.Crc ^= 1;
    EXPECT_EQ(Unpack(archive, m, 1 << 20, &out), UnpackResult::kCrcMismatch);
    m.Crc ^= 1;
    m.CompressedSize /= 2;
    EXPECT_EQ(Unpack(archive, m, 1 << 20, &out), UnpackResult::kDamaged);
    m = seen.members[0];
    archive[m.DataOffset + m.CompressedSize / 2] ^= 0x5A;
    EXPECT_FALSE(HasBytes(Unpack(archive, m, 1 << 20, &out))) << method;
  }
}

// Tables that cannot stand: a length table with more entries than
// symbols (31 of 19), and a single-symbol table naming a symbol beyond
// the 19.
TEST(ArjDecoderTest, ImpossibleTablesAreDamage) {
  const std::string cases[] = {
      std::string("\x00\x10\xF8\x00\x00\x00", 6),  // 16 symbols, then 31 lengths
      std::string("\x00\x10\x07\xC0\x00\x00", 6),  // count 0, symbol 31
  };
  for (const std::string& packed : cases) {
    MemoryArchiveSource source(packed);
    BlockReader reader(4096);
    reader.Open(&source);
    PackedInput in(&reader, packed.size());
    PackedMember member;
    member.Size = 100;
    std::string out;
    EXPECT_EQ(ArjDecode(&in, member, 1000, &out), UnpackResult::kDamaged);
  }
}

}  // namespace
}  // namespace kestra
