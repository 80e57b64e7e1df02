// Helpers for the archive tests: a visitor that records what a reader
// hands over, fixture paths, and a builder for hand-made archive bytes.
#ifndef KESTRA_FINDER_ARCHIVES_ARCHIVE_TEST_SUPPORT_H_
#define KESTRA_FINDER_ARCHIVES_ARCHIVE_TEST_SUPPORT_H_

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "finder/archives/archive_member.h"

namespace kestra {

/// One member as a reader reported it.
struct SeenMember {
  std::string Name;
  uint64_t Size = 0;
  uint64_t CompressedSize = 0;
  uint32_t Time = 0;
  uint8_t Attr = 0;
};

/// Records members and message lines in the order they come.
class RecordingVisitor : public ArchiveVisitor {
 public:
  void Member(const ArchiveMember& m) override {
    members.push_back({std::string(m.Name()), m.Size, m.CompressedSize,
                       m.Time, m.Attr});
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

/// The path of a committed archive fixture.
inline std::string ArchiveFixture(const std::string& name) {
  std::string here = __FILE__;
  here.erase(here.rfind('/'));            // .../finder/archives
  here.erase(here.rfind('/'));            // .../finder
  here.erase(here.rfind('/'));            // the source tree
  return here + "/tests/fixtures/archives/" + name;
}

/// The whole content of a fixture (empty when it cannot be read).
inline std::string ReadFixture(const std::string& name) {
  std::ifstream in(ArchiveFixture(name), std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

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

#endif  // KESTRA_FINDER_ARCHIVES_ARCHIVE_TEST_SUPPORT_H_
