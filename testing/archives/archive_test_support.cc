#include "testing/archives/archive_test_support.h"

#include <gtest/gtest.h>

namespace kestra {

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

}  // namespace kestra
