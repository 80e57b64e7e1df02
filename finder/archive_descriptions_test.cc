#include "finder/archive_descriptions.h"

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/descriptions/description_file.h"
#include "library/descriptions/file_record.h"
#include "library/platform/real_file_system.h"
#include "testing/fixtures.h"
#include "testing/forwarding_directory.h"
#include "testing/scoped_temp_dir.h"

namespace kestra {
namespace {

// A file whose listed size no archive with a description fits in is not
// opened; one of unknown size (0) and one just large enough are, and a
// real archive's description is still found.
TEST(ArchiveDescriptionsTest, FilesTooSmallForADescribedArchiveAreNotOpened) {
  ScopedTempDir tmp;
  const std::string diz = ReadFixture("diz/stored.zip");
  struct Case {
    const char* name;
    std::string bytes;
    int64_t listed_size;
    bool opened;
    bool described;
  } cases[] = {
      {"tiny.zip", std::string(25, 'x'), 25, false, false},
      {"one.arc", "\x1a", 1, false, false},
      {"edge.arc", std::string(26, 'x'), 26, true, false},
      {"unknown.zip", std::string(20, 'x'), 0, true, false},
      {"game.zip", diz, int64_t(diz.size()), true, true},
  };
  for (const Case& c : cases) {
    std::ofstream out(tmp.Path(c.name), std::ios::binary);
    out << c.bytes;
  }
  RealFileSystem fs;
  std::unique_ptr<Directory> dir;
  ASSERT_EQ(fs.OpenDirectory(tmp.path(), &dir), kDosOk);
  std::vector<std::string> opened;
  OpenRecordingDirectory recording(dir.get(), &opened);
  CodePageSetting pages;
  BlockReader buffer;
  ArchiveDescriptions descriptions(&recording, pages, &buffer);
  for (const Case& c : cases) {
    opened.clear();
    FileRecord rec;
    const std::string name = c.name;
    rec.Name = name.substr(0, name.rfind('.'));
    rec.Ext = name.substr(name.rfind('.'));
    rec.Size = c.listed_size;
    EXPECT_EQ(descriptions.Fill(&rec, DescriptionFile()),  // CP437 texts
              c.described)
        << c.name;
    EXPECT_EQ(opened.size(), c.opened ? 1u : 0u) << c.name;
  }
}

}  // namespace
}  // namespace kestra
