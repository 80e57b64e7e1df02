#include "finder/archives/block_reader.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "finder/archives/archive_source.h"
#include "library/platform/real_file_system.h"
#include "testing/archives/archive_test_support.h"

namespace kestra {
namespace {

std::string Counting(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>(i * 7 + 1));
  return s;
}

TEST(BlockReaderTest, DeliversFileBytesInOrderWithSkipsLeftOut) {
  const std::string data = Counting(200);
  // Skips that end inside the block, exactly at its end and beyond it.
  for (size_t size : {16u, 17u, 64u, 65500u}) {
    MemoryArchiveSource source(data);
    BlockReader buffer(size);
    buffer.Open(&source);
    std::string got;
    uint64_t expected_pos = 0;
    for (uint64_t skip : {0u, 3u, 16u, 1u, 40u, 15u, 0u, 33u}) {
      got.push_back(static_cast<char>(buffer.ReadArchiveByte()));
      got.push_back(static_cast<char>(data[expected_pos]));
      buffer.Skip(skip);
      expected_pos += 1 + skip;
      ASSERT_EQ(buffer.Position(), expected_pos) << "block of " << size;
    }
    for (size_t i = 0; i < got.size(); i += 2) {
      EXPECT_EQ(got[i], got[i + 1]) << "block of " << size << " byte " << i;
    }
  }
}

TEST(BlockReaderTest, BytesAtAndPastTheEndReadAsZero) {
  const std::string data = "\xff\xfe";
  MemoryArchiveSource source(data);
  BlockReader buffer(16);
  buffer.Open(&source);
  EXPECT_EQ(buffer.ReadArchiveByte(), 0xFF);
  EXPECT_FALSE(buffer.AtEnd());
  EXPECT_EQ(buffer.ReadArchiveByte(), 0xFE);
  EXPECT_TRUE(buffer.AtEnd());
  EXPECT_FALSE(buffer.PastEnd());
  for (int i = 0; i < 40; ++i) EXPECT_EQ(buffer.ReadArchiveByte(), 0);
  EXPECT_TRUE(buffer.PastEnd());
}

TEST(BlockReaderTest, AllOnesSkipSaturatesPastTheEnd) {
  const std::string data = Counting(100);
  MemoryArchiveSource source(data);
  BlockReader buffer(16);
  buffer.Open(&source);
  buffer.ReadArchiveByte();
  buffer.Skip(UINT64_MAX);
  EXPECT_TRUE(buffer.PastEnd());
  buffer.Skip(UINT64_MAX);
  EXPECT_TRUE(buffer.PastEnd());
  EXPECT_EQ(buffer.ReadArchiveByte(), 0);
  EXPECT_TRUE(buffer.PastEnd());
  buffer.Skip(0xFFFFFFFFu);
  EXPECT_TRUE(buffer.PastEnd());
}

TEST(BlockReaderTest, StartsAtTheGivenPositionAndSeeksBack) {
  const std::string data = Counting(100);
  MemoryArchiveSource source(data);
  BlockReader buffer(16);
  buffer.Open(&source, 2);
  EXPECT_EQ(buffer.Position(), 2u);
  EXPECT_EQ(buffer.ReadArchiveByte(), static_cast<uint8_t>(data[2]));
  buffer.Skip(50);
  EXPECT_EQ(buffer.ReadArchiveByte(), static_cast<uint8_t>(data[53]));
  buffer.SeekTo(5);
  EXPECT_EQ(buffer.ReadArchiveByte(), static_cast<uint8_t>(data[5]));
  buffer.SeekTo(54);
  EXPECT_EQ(buffer.ReadArchiveByte(), static_cast<uint8_t>(data[54]));
}

TEST(BlockReaderTest, ReadsThroughABorrowedBlock) {
  const std::string data = Counting(100);
  MemoryArchiveSource source(data);
  std::vector<uint8_t> block(20, 0xAA);
  BlockReader buffer(block.data(), block.size());
  EXPECT_EQ(buffer.BufferSize(), 20u);
  buffer.Open(&source);
  buffer.Skip(30);
  EXPECT_EQ(buffer.ReadArchiveByte(), static_cast<uint8_t>(data[30]));
  EXPECT_EQ(block[0], static_cast<uint8_t>(data[30]));
}

TEST(BlockReaderTest, LittleEndianFields) {
  const std::string data = Bytes().U16(0xEA60).U32(0x04034B50).str();
  MemoryArchiveSource source(data);
  BlockReader buffer(16);
  buffer.Open(&source);
  EXPECT_EQ(buffer.Read16(), 0xEA60);
  EXPECT_EQ(buffer.Read32(), 0x04034B50u);
}

class FailingSource : public ArchiveSource {
 public:
  uint64_t Length() const override { return 1000; }
  int64_t ReadAt(uint64_t, uint8_t*, size_t) override { return -1; }
};

TEST(BlockReaderTest, ReadFailureIsReportedAndReadsZero) {
  FailingSource source;
  BlockReader buffer(16);
  buffer.Open(&source);
  EXPECT_TRUE(buffer.Failed());
  EXPECT_EQ(buffer.ReadArchiveByte(), 0);
}

TEST(FileArchiveSourceTest, ReadsAFileAndRefusesADirectory) {
  RealFileSystem fs;
  std::unique_ptr<RandomAccessFile> source;
  ASSERT_EQ(fs.OpenRandomAccess(ArchiveFixture("members.zip"), &source), 0);
  EXPECT_EQ(source->Length(), 613u);
  uint8_t head[4] = {};
  EXPECT_EQ(source->ReadAt(0, head, 4), 4);
  EXPECT_EQ(head[0], 'P');
  EXPECT_EQ(source->ReadAt(611, head, 4), 2);
  EXPECT_EQ(source->ReadAt(613, head, 4), 0);
  EXPECT_EQ(source->Close(), 0);
  EXPECT_EQ(source->ReadAt(0, head, 4), -1);
  std::unique_ptr<RandomAccessFile> other;
  EXPECT_EQ(fs.OpenRandomAccess(ArchiveFixture(""), &other), kDosAccessDenied);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(fs.OpenRandomAccess(ArchiveFixture("no-such.zip"), &other),
            kDosFileNotFound);
}

// Counts the reads made of bytes in memory.
class CountingSource : public ArchiveSource {
 public:
  explicit CountingSource(const std::string& bytes) : file_(bytes) {}
  uint64_t Length() const override { return file_.Length(); }
  int64_t ReadAt(uint64_t pos, uint8_t* out, size_t count) override {
    ++reads;
    asked += count;
    return file_.ReadAt(pos, out, count);
  }
  int reads = 0;
  uint64_t asked = 0;

 private:
  MemoryFile file_;
};

TEST(BlockReaderTest, ReadsFollowTheHeadersNotTheMemberData) {
  // Records of a 40-byte header and its data, the header read and the
  // data skipped, as a listing does: far apart (30,000 bytes of data, as
  // stored members are), the data is not read; close together, each read
  // fills the block.
  struct Case {
    size_t data;
    int records;
    int max_reads;
    uint64_t max_asked;
  } cases[] = {
      {30000, 20, 20, BlockReader::kFirstRead + 19 * BlockReader::kSmallRead},
      // 4 KiB, 8 KiB, ... up to the whole block, then whole blocks.
      {60, 2000, 8, 200000 + 65500},
  };
  for (const Case& c : cases) {
    std::string bytes;
    for (int r = 0; r < c.records; ++r) {
      bytes += std::string(40, static_cast<char>('A' + r % 26));
      bytes += std::string(c.data, '.');
    }
    CountingSource source(bytes);
    BlockReader buffer;
    buffer.Open(&source);
    for (int r = 0; r < c.records; ++r) {
      for (int i = 0; i < 40; ++i)
        ASSERT_EQ(buffer.ReadArchiveByte(), 'A' + r % 26) << "record " << r;
      buffer.Skip(c.data);
    }
    EXPECT_TRUE(buffer.AtEnd());
    EXPECT_LE(source.reads, c.max_reads) << c.data << " bytes of data";
    EXPECT_LE(source.asked, c.max_asked) << c.data << " bytes of data";
    EXPECT_EQ(buffer.Reads(), uint64_t(source.reads));
    EXPECT_EQ(buffer.BytesAsked(), source.asked);
  }
}

TEST(BlockReaderTest, SmallReadSetByTheReaderSizesTheReadsAfterLongSkips) {
  // 20 records of a 40-byte header and 30,000 bytes of data, read with
  // the window after each long skip set as given: a window the header
  // fits in costs one read per header and copies no more than asked; a
  // window too small for it costs reads of doubling windows but gives
  // the same bytes.
  struct Case {
    size_t small_read;
    int max_reads;
    uint64_t max_asked;
  } cases[] = {
      {0, 20, BlockReader::kFirstRead + 19 * BlockReader::kSmallRead},
      {48, 20, BlockReader::kFirstRead + 19 * 48},
      {40, 20, BlockReader::kFirstRead + 19 * 40},
      {10, 20 + 19 * 2, BlockReader::kFirstRead + 19 * (10 + 20 + 40)},
  };
  std::string bytes;
  for (int r = 0; r < 20; ++r) {
    bytes += std::string(40, static_cast<char>('A' + r));
    bytes += std::string(30000, '.');
  }
  for (const Case& c : cases) {
    CountingSource source(bytes);
    BlockReader buffer;
    // A window set for an archive read before is not kept by the next.
    buffer.SetSmallRead(7);
    buffer.Open(&source);
    for (int r = 0; r < 20; ++r) {
      for (int i = 0; i < 40; ++i)
        ASSERT_EQ(buffer.ReadArchiveByte(), 'A' + r) << "record " << r;
      if (c.small_read > 0) buffer.SetSmallRead(c.small_read);
      buffer.Skip(30000);
    }
    EXPECT_TRUE(buffer.AtEnd());
    EXPECT_LE(source.reads, c.max_reads) << "window of " << c.small_read;
    EXPECT_LE(source.asked, c.max_asked) << "window of " << c.small_read;
  }
}

TEST(BlockReaderTest, AnyMixOfReadsSkipsAndSeeksDeliversTheFileBytes) {
  const std::string data = Counting(300000);
  uint32_t seed = 12345;
  const auto next = [&seed](uint32_t below) {
    seed = seed * 1103515245 + 12345;
    return (seed >> 8) % below;
  };
  for (size_t size : {16u, 1000u, 65500u}) {
    MemoryArchiveSource source(data);
    BlockReader buffer(size);
    buffer.Open(&source);
    uint64_t pos = 0;
    for (int step = 0; step < 3000; ++step) {
      // Whatever window a reader asks for after long skips, the bytes
      // are the file's.
      if (next(8) == 0) buffer.SetSmallRead(next(700));
      switch (next(4)) {
        case 0:  // a short skip
          buffer.Skip(next(100));
          break;
        case 1:  // a long one
          buffer.Skip(next(40000));
          break;
        case 2:  // a seek anywhere, back or forth
          buffer.SeekTo(next(320000));
          break;
        default:
          break;
      }
      pos = buffer.Position();
      for (uint32_t n = next(70); n > 0; --n, ++pos) {
        const uint8_t want = pos < data.size() ? uint8_t(data[pos]) : 0;
        ASSERT_EQ(buffer.ReadArchiveByte(), want)
            << "block of " << size << ", step " << step << ", byte " << pos;
      }
      ASSERT_EQ(buffer.Position(), pos);
    }
  }
}

// A run of bytes read at once is what byte reads give, across block
// ends, windows after long skips and the end of the file, and costs the
// same reads.
TEST(BlockReaderTest, ARunOfBytesIsWhatByteReadsGive) {
  const std::string data = Counting(100000);
  uint32_t seed = 777;
  const auto next = [&seed](uint32_t below) {
    seed = seed * 1103515245 + 12345;
    return (seed >> 8) % below;
  };
  for (size_t size : {16u, 1000u, 65500u}) {
    MemoryArchiveSource by_run_source(data);
    MemoryArchiveSource by_byte_source(data);
    BlockReader by_run(size);
    BlockReader by_byte(size);
    by_run.Open(&by_run_source);
    by_byte.Open(&by_byte_source);
    for (int step = 0; step < 2000; ++step) {
      const uint32_t skip = next(3) == 0 ? next(20000) : next(50);
      by_run.Skip(skip);
      by_byte.Skip(skip);
      uint8_t run[3000];
      const size_t count = next(sizeof run);
      const uint64_t pos = by_run.Position();
      by_run.ReadBytes(run, count);
      for (size_t i = 0; i < count; ++i) {
        const uint8_t want = pos + i < data.size() ? uint8_t(data[pos + i]) : 0;
        ASSERT_EQ(run[i], want) << "block of " << size << ", step " << step;
        ASSERT_EQ(by_byte.ReadArchiveByte(), want);
      }
      ASSERT_EQ(by_run.Position(), by_byte.Position());
    }
    EXPECT_EQ(by_run.Reads(), by_byte.Reads()) << "block of " << size;
  }
}

bool g_stop = false;
int g_asked = 0;
bool StopWhenTold() {
  ++g_asked;
  return g_stop;
}

TEST(BlockReaderTest, StopQueryIsAskedPerBlockAndAStopIsFinal) {
  const std::string data = Counting(200);
  MemoryArchiveSource source(data);
  BlockReader buffer(16);
  g_stop = false;
  g_asked = 0;
  buffer.SetStopQuery(&StopWhenTold);
  buffer.Open(&source);
  EXPECT_EQ(g_asked, 1);  // the first block
  for (int i = 0; i < 16; ++i) buffer.ReadArchiveByte();
  EXPECT_EQ(g_asked, 1);
  buffer.ReadArchiveByte();  // the second block
  EXPECT_EQ(g_asked, 2);
  EXPECT_FALSE(buffer.Stopped());
  EXPECT_EQ(buffer.Position(), 17u);

  g_stop = true;
  for (int i = 0; i < 15; ++i) buffer.ReadArchiveByte();  // still in the block
  EXPECT_EQ(buffer.ReadArchiveByte(), 0);  // the third block is not read
  EXPECT_TRUE(buffer.PastEnd());
  // Nothing brings a stopped reader back before the end.
  g_stop = false;
  buffer.SeekTo(5);
  EXPECT_TRUE(buffer.PastEnd());
  EXPECT_TRUE(buffer.Stopped());
  EXPECT_EQ(buffer.ReadArchiveByte(), 0);
  // The next archive starts afresh.
  buffer.Open(&source);
  EXPECT_FALSE(buffer.Stopped());
  EXPECT_EQ(buffer.ReadArchiveByte(), static_cast<uint8_t>(data[0]));
}

}  // namespace
}  // namespace kestra
