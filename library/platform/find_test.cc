#include "library/platform/find.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/fake_file_system.h"

namespace kestra {
namespace {

TEST(Find, MaskTable) {
  struct Case {
    uint8_t attr;
    uint8_t mask;
    bool found;
  } cases[] = {
      {0, 0, true},
      {kAttrReadOnly | kAttrArchive, 0, true},  // r and a never matter
      {kAttrReadOnly, kMaskDescriptionFile, true},
      {kAttrHidden, kMaskFileList, false},
      {kAttrHidden, kMaskFileListHidden, true},
      {kAttrHidden, kMaskDescriptionFile, true},
      {kAttrSystem, kMaskDescriptionFile, false},
      {kAttrSystem, kMaskFileList, true},
      {kAttrDirectory, kMaskArchives, false},
      {kAttrDirectory, kMaskSubdirectories, true},
      {kAttrDirectory | kAttrHidden, kMaskFileList, false},
      {kAttrDirectory | kAttrHidden, kMaskSubdirectories, true},
      {kAttrDirectory | kAttrHidden, kMaskFileListHidden, true},
      {kAttrVolume, 0xFF, false},
      {kAttrVolume | kAttrArchive, kMaskFileListHidden, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AttributesMatchMask(c.attr, c.mask), c.found)
        << "attr " << int(c.attr) << " mask " << int(c.mask);
  }
}

class FindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs_.AddDirectory("/d");
    fs_.AddFile("/d/b.zip", "");
    fs_.AddFile("/d/DESCRIPT.ION", "");
    fs_.AddFile("/d/a.txt", "");
    fs_.AddFile("/d/Long Archive Name.ZIP", "");
    fs_.AddFile("/d/sys.zip", "", 0, kAttrSystem);
    fs_.AddFile("/d/label", "", 0, kAttrVolume);
    fs_.AddFile("/d/ro.zip", "", 0, kAttrReadOnly | kAttrArchive);
    fs_.AddDirectory("/d/dir.zip");
    fs_.AddDirectory("/d/.git");
  }

  // All names a search finds, in order, and the code it ended with.
  std::vector<std::string> All(const std::string& spec, uint8_t mask,
                               int* end_code = nullptr) {
    DirectorySearch search(&fs_);
    FindRecord record;
    std::vector<std::string> names;
    int code = search.FindFirst(spec, mask, &record);
    while (code == kDosOk) {
      names.push_back(record.Name);
      code = search.FindNext(&record);
    }
    if (end_code) *end_code = code;
    return names;
  }

  FakeFileSystem fs_;
};

TEST_F(FindTest, PatternAndMaskSelectInDirectoryOrder) {
  int code = -1;
  EXPECT_EQ(All("/d/????????.ZIP", kMaskArchives, &code),
            (std::vector<std::string>{"Long Archive Name.ZIP", "b.zip", "ro.zip"}));
  EXPECT_EQ(code, kDosNoMoreFiles);
  // Wildcards in the directory part of a search are not patterns.
  fs_.AddFile("/d/x*/in.zip", "");
  EXPECT_EQ(All("/d/x*/*.zip", kMaskArchives), (std::vector<std::string>{"in.zip"}));
}

TEST_F(FindTest, FileListMasks) {
  EXPECT_EQ(All("/d/*.*", kMaskFileList),
            (std::vector<std::string>{".", "..", "Long Archive Name.ZIP", "a.txt",
                                      "b.zip", "dir.zip", "ro.zip", "sys.zip"}));
  EXPECT_EQ(All("/d/*.*", kMaskFileListHidden),
            (std::vector<std::string>{".", "..", ".git", "DESCRIPT.ION",
                                      "Long Archive Name.ZIP", "a.txt", "b.zip",
                                      "dir.zip", "ro.zip", "sys.zip"}));
  EXPECT_EQ(All("/d/descript.ion", kMaskDescriptionFile),
            (std::vector<std::string>{"DESCRIPT.ION"}));
  EXPECT_EQ(All("/d/????????.???", kMaskSubdirectories),
            (std::vector<std::string>{".", "..", ".git", "DESCRIPT.ION",
                                      "Long Archive Name.ZIP", "a.txt", "b.zip",
                                      "dir.zip", "ro.zip", "sys.zip"}));
}

TEST_F(FindTest, RelativeSpecsUseTheCurrentDirectory) {
  ASSERT_EQ(fs_.ChangeDirectory("/d"), kDosOk);
  EXPECT_EQ(All("*.txt", kMaskFileList), (std::vector<std::string>{"a.txt"}));
  ASSERT_EQ(fs_.ChangeDirectory("/"), kDosOk);
  EXPECT_EQ(All("d/*.TXT", kMaskFileList), (std::vector<std::string>{"a.txt"}));
  EXPECT_EQ(All("/*.*", kMaskSubdirectories), (std::vector<std::string>{"d"}));
}

TEST_F(FindTest, EndCodes) {
  int code = -1;
  EXPECT_TRUE(All("/d/*.arj", kMaskArchives, &code).empty());
  EXPECT_EQ(code, kDosNoMoreFiles);
  EXPECT_TRUE(All("/none/*.*", kMaskFileList, &code).empty());
  EXPECT_EQ(code, kDosPathNotFound);
  fs_.FailPath("/d", kDosNotReady);
  EXPECT_TRUE(All("/d/*.*", kMaskFileList, &code).empty());
  EXPECT_EQ(code, kDosNotReady);

  // FindNext after the end keeps answering "no more files", and a search
  // can be started again.
  DirectorySearch search(&fs_);
  FindRecord record;
  EXPECT_EQ(search.FindFirst("/d/*.*", kMaskFileList, &record), kDosNotReady);
  EXPECT_EQ(search.FindNext(&record), kDosNoMoreFiles);
  EXPECT_EQ(search.FindFirst("/*", kMaskSubdirectories, &record), kDosOk);
  EXPECT_EQ(record.Name, "d");
  EXPECT_EQ(record.Attr, kAttrDirectory);
  EXPECT_EQ(search.FindNext(&record), kDosNoMoreFiles);
  EXPECT_EQ(search.FindNext(&record), kDosNoMoreFiles);
}

}  // namespace
}  // namespace kestra
