// A stop request (Ctrl-C) ends every archive reader promptly, whatever the
// size of the archive, and nothing is handed over after it.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "finder/archives/archive_listing.h"
#include "testing/archives/archive_test_support.h"

namespace kestra {
namespace {

/// The stop query's state: it says yes from the given call on.
int g_calls = 0;
int g_stop_at = 0;
bool StopAfterSomeCalls() { return ++g_calls >= g_stop_at; }

/// A file of 4 GiB whose every byte is fill, as a sparse file reads; it
/// counts the block reads.
class HugeSource : public ArchiveSource {
 public:
  explicit HugeSource(uint8_t fill) : fill_(fill) {}
  uint64_t Length() const override { return uint64_t{4} << 30; }
  int64_t ReadAt(uint64_t pos, uint8_t* out, size_t count) override {
    ++reads;
    const uint64_t left = Length() - pos;
    const size_t n = left < count ? static_cast<size_t>(left) : count;
    memset(out, fill_, n);
    return static_cast<int64_t>(n);
  }
  int reads = 0;

 private:
  uint8_t fill_;
};

const ArchiveKind kKinds[] = {ArchiveKind::kZip, ArchiveKind::kArj,
                              ArchiveKind::kLzh};

TEST(ArchiveStopTest, HugeFileIsLeftWithinABlockOfTheStop) {
  // Zeros keep every reader searching: no signature, no header id, no
  // "-lh". The fill 60h keeps the ARJ search finding 60h bytes.
  for (ArchiveKind kind : kKinds) {
    for (uint8_t fill : {0x00, 0x60}) {
      HugeSource source(fill);
      BlockReader buffer;
      g_calls = 0;
      g_stop_at = 20;
      buffer.SetStopQuery(&StopAfterSomeCalls);
      RecordingVisitor visitor;
      ReadArchiveMembers(kind, &source, &buffer, &visitor);
      // Each block read asks the query once, so the 20th answer came at
      // the latest before the 21st block.
      EXPECT_LE(source.reads, 21) << static_cast<int>(kind);
      EXPECT_TRUE(buffer.Stopped());
      // Only the ARJ magic message, which comes before any search.
      for (const std::string& m : visitor.messages) {
        EXPECT_TRUE(m.empty() ||
                    m == "ARJ file error: magic file header signature missing!")
            << m;
      }
      EXPECT_TRUE(visitor.members.empty());
    }
  }
}

/// Asks for a stop as soon as the first member is handed over.
class StopAtFirstMember : public RecordingVisitor {
 public:
  void Member(const ArchiveMember& m) override {
    RecordingVisitor::Member(m);
    g_stop_at = g_calls + 1;
  }
};

TEST(ArchiveStopTest, NoMemberAfterTheStop) {
  struct Case {
    ArchiveKind kind;
    const char* fixture;
    const char* first;
  };
  const Case cases[] = {
      {ArchiveKind::kZip, "members.zip", "readme.txt"},
      {ArchiveKind::kZip, "streamed.zip", "readme.txt"},
      {ArchiveKind::kArj, "stored60ea.arj", "pairs.bin"},
      {ArchiveKind::kLzh, "tree1.lzh", "readme.txt"},
      {ArchiveKind::kLzh, "tree2.lzh", "readme.txt"},
  };
  for (const Case& c : cases) {
    const std::string bytes = ReadFixture(c.fixture);
    for (size_t size : {16u, 65500u}) {
      MemoryArchiveSource source(bytes);
      BlockReader buffer(size);
      g_calls = 0;
      g_stop_at = 1 << 30;
      buffer.SetStopQuery(&StopAfterSomeCalls);
      StopAtFirstMember visitor;
      ReadArchiveMembers(c.kind, &source, &buffer, &visitor);
      EXPECT_EQ(visitor.events,
                std::vector<std::string>{std::string("member ") + c.first})
          << c.fixture << " block of " << size;
    }
  }
}

}  // namespace
}  // namespace kestra
