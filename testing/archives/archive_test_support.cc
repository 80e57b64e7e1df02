#include "testing/archives/archive_test_support.h"

#include <cstring>

#include <gtest/gtest.h>

#include "finder/archives/archive_crc.h"

namespace kestra {

const ArchiveMember& MemberCopies::Named(std::string_view name) const {
  for (const ArchiveMember& m : members) {
    if (m.Name() == name) return m;
  }
  ADD_FAILURE() << "no member named " << name;
  static const ArchiveMember kNone;
  return kNone;
}

std::string ZipLocalMember(std::string_view name, uint16_t method, uint16_t flags,
                           std::string_view data, std::string_view packed) {
  Crc32 crc;
  crc.Add(reinterpret_cast<const uint8_t*>(data.data()), data.size());
  Bytes out;
  out.Text("PK\x03\x04").U16(10).U16(flags).U16(method).U32(0x52642800);
  out.U32(crc.Value()).U32(static_cast<uint32_t>(packed.size()));
  out.U32(static_cast<uint32_t>(data.size()));
  out.U16(static_cast<uint16_t>(name.size())).U16(0).Text(name).Text(packed);
  return out.str();
}

RecordingVisitor ReadMembers(MemberReader reader, const std::string& bytes,
                             size_t buffer_size) {
  MemoryArchiveSource source(bytes);
  BlockReader buffer(buffer_size);
  RecordingVisitor visitor;
  reader(&source, &buffer, &visitor);
  return visitor;
}

void ExpectMembers(const RecordingVisitor& v,
                   const std::vector<ExpectedMember>& want,
                   const std::string& label, bool check_time) {
  ASSERT_EQ(v.members.size(), want.size()) << label;
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(v.members[i].Name, want[i].name) << label;
    EXPECT_EQ(v.members[i].Size, want[i].size) << label << " " << want[i].name;
    EXPECT_EQ(v.members[i].CompressedSize, want[i].csize)
        << label << " " << want[i].name;
    EXPECT_EQ(v.members[i].Attr, want[i].attr) << label << " " << want[i].name;
    if (check_time) {
      EXPECT_EQ(v.members[i].Time, kFixtureTime) << label << " " << want[i].name;
    }
  }
}

int64_t FilledSource::ReadAt(uint64_t pos, uint8_t* out, size_t count) {
  ++reads;
  if (pos >= length_) return 0;
  const uint64_t left = length_ - pos;
  const size_t n = left < count ? static_cast<size_t>(left) : count;
  std::memset(out, fill_, n);
  return static_cast<int64_t>(n);
}

void ExpectDataInPlace(
    const RecordingVisitor& v, const std::string& bytes,
    const std::vector<std::pair<std::string, std::string>>& contents,
    const std::string& label) {
  size_t in_place = 0;
  for (const SeenMember& m : v.members) {
    if (!m.DataInPlace) continue;
    ++in_place;
    bool known = false;
    for (const auto& [name, data] : contents) {
      if (name != m.Name) continue;
      known = true;
      ASSERT_LE(m.DataOffset, bytes.size()) << label << " " << name;
      EXPECT_EQ(bytes.substr(m.DataOffset, m.Size), data) << label << " " << name;
    }
    EXPECT_TRUE(known) << label << ": " << m.Name << " said to lie in place";
  }
  EXPECT_EQ(in_place, contents.size()) << label;
}

}  // namespace kestra
