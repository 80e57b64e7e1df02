// Helpers for the archive tests: a visitor that records what a reader
// hands over, a run of a reader over bytes, checks of the members the
// fixtures hold, and a builder for hand-made archive bytes.
#ifndef KESTRA_TESTING_ARCHIVES_ARCHIVE_TEST_SUPPORT_H_
#define KESTRA_TESTING_ARCHIVES_ARCHIVE_TEST_SUPPORT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "finder/archives/archive_member.h"
#include "finder/archives/archive_source.h"
#include "finder/archives/block_reader.h"
#include "testing/fixtures.h"

namespace kestra {

/// One member as a reader reported it.
struct SeenMember {
  std::string Name;
  uint64_t Size = 0;
  uint64_t CompressedSize = 0;
  uint32_t Time = 0;
  uint8_t Attr = 0;
  bool DataInPlace = false;
  uint64_t DataOffset = 0;
};

/// Records members and message lines in the order they come.
class RecordingVisitor : public ArchiveVisitor {
 public:
  void Member(const ArchiveMember& m) override {
    members.push_back({std::string(m.Name()), m.Size, m.CompressedSize,
                       m.Time, m.Attr, m.DataInPlace, m.DataOffset});
    events.push_back("member " + std::string(m.Name()));
  }
  void Message(std::string_view line) override {
    messages.emplace_back(line);
    events.push_back("message " + std::string(line));
  }
  std::vector<SeenMember> members;
  std::vector<std::string> messages;
  std::vector<std::string> events;
};

/// Keeps a copy of every member record a reader hands over, for calls
/// that take the record as the reader filled it.
class MemberCopies : public ArchiveVisitor {
 public:
  void Member(const ArchiveMember& m) override { members.push_back(m); }
  void Message(std::string_view) override {}
  /// The first member named name; fails the test when there is none.
  const ArchiveMember& Named(std::string_view name) const;
  std::vector<ArchiveMember> members;
};

/// The time every member of the committed fixtures carries: 2021-03-04
/// 05:06:08 in the DOS layout.
constexpr uint32_t kFixtureTime = 0x526428C4;

/// A reader of one archive format (ReadZipMembers and its kind).
using MemberReader = void (*)(ArchiveSource* source, BlockReader* buffer,
                              ArchiveVisitor* visitor);

/// Runs reader over bytes through a block of buffer_size bytes and gives
/// what it handed over.
RecordingVisitor ReadMembers(MemberReader reader, const std::string& bytes,
                             size_t buffer_size = 65500);

/// One member a fixture should list.
struct ExpectedMember {
  const char* name;
  uint64_t size;
  uint64_t csize;
  uint8_t attr;
};

/// Checks that v saw exactly the members of want, in order, each with its
/// name, sizes and attributes and (when check_time) the fixtures' time.
/// label names the case in failure messages.
void ExpectMembers(const RecordingVisitor& v,
                   const std::vector<ExpectedMember>& want,
                   const std::string& label, bool check_time = true);

/// A file of the given length whose every byte is fill, as a sparse file
/// reads; it counts the block reads.
class FilledSource : public ArchiveSource {
 public:
  FilledSource(uint64_t length, uint8_t fill) : length_(length), fill_(fill) {}
  uint64_t Length() const override { return length_; }
  int64_t ReadAt(uint64_t pos, uint8_t* out, size_t count) override;
  int reads = 0;

 private:
  uint64_t length_;
  uint8_t fill_;
};

/// Bytes in memory that count the reads made of them and the bytes those
/// reads gave.
class CountingSource : public MemoryArchiveSource {
 public:
  explicit CountingSource(std::string_view bytes) : MemoryArchiveSource(bytes) {}
  int64_t ReadAt(uint64_t pos, uint8_t* out, size_t count) override {
    const int64_t n = MemoryArchiveSource::ReadAt(pos, out, count);
    ++reads;
    if (n > 0) bytes_read += static_cast<uint64_t>(n);
    return n;
  }
  uint64_t reads = 0;
  uint64_t bytes_read = 0;
};

/// Counts the members and messages a reader hands over, keeping none.
class CountingVisitor : public ArchiveVisitor {
 public:
  void Member(const ArchiveMember&) override { ++members; }
  void Message(std::string_view) override { ++messages; }
  uint64_t members = 0;
  uint64_t messages = 0;
};

/// Checks every member of v that says its data lie in place: its Size
/// bytes at DataOffset of bytes are those of the member named in
/// contents (name, data).
void ExpectDataInPlace(
    const RecordingVisitor& v, const std::string& bytes,
    const std::vector<std::pair<std::string, std::string>>& contents,
    const std::string& label);

/// A ZIP local header for one member named name whose unpacked bytes are
/// data (its sizes and CRC-32 taken from them), packed by method with
/// flags into packed, which follows the header.
std::string ZipLocalMember(std::string_view name, uint16_t method, uint16_t flags,
                           std::string_view data, std::string_view packed);

/// Builds archive bytes field by field, little-endian.
class Bytes {
 public:
  Bytes& U8(uint8_t v) { s_.push_back(static_cast<char>(v)); return *this; }
  Bytes& U16(uint16_t v) { return U8(v & 0xFF).U8(v >> 8); }
  Bytes& U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
  Bytes& U64(uint64_t v) { return U32(v & 0xFFFFFFFF).U32(v >> 32); }
  Bytes& Text(std::string_view t) { s_.append(t); return *this; }
  Bytes& Fill(size_t n, uint8_t v = 0) { s_.append(n, static_cast<char>(v)); return *this; }
  const std::string& str() const { return s_; }
  size_t size() const { return s_.size(); }

 private:
  std::string s_;
};

}  // namespace kestra

#endif  // KESTRA_TESTING_ARCHIVES_ARCHIVE_TEST_SUPPORT_H_
