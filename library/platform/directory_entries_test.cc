#include "library/platform/directory_entries.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "testing/scoped_temp_dir.h"

namespace kestra {
namespace {

std::vector<std::string> ReadAll(DirectoryEntries* stream) {
  std::vector<std::string> names;
  std::string_view name;
  unsigned char type;
  while (stream->Next(&name, &type)) names.emplace_back(name);
  return names;
}

// Every entry comes once, whatever its name, also when the directory
// needs many batches; a second stream over the same descriptor starts
// from the start only when asked to.
TEST(DirectoryEntriesTest, EveryNameOnceAndAgainAfterARewind) {
  ScopedTempDir temp;
  std::vector<std::string> expected = {".", "..", "a b", "\x01\xff\xfe",
                                       "\xd0\x96.txt", "trailing. "};
  // 1,500 names of 200 bytes are far more than one batch holds.
  for (int i = 0; i < 1500; ++i) {
    std::string name = std::to_string(i);
    name.append(200 - name.size(), 'n');
    expected.push_back(name);
  }
  for (const std::string& name : expected) {
    if (name == "." || name == "..") continue;
    std::ofstream(temp.Path(name)).put('x');
  }
  std::sort(expected.begin(), expected.end());

  const int fd = open(temp.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  {
    DirectoryEntries first(fd, false);
    std::vector<std::string> got = ReadAll(&first);
    EXPECT_EQ(first.error(), 0);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);
  }
  {
    DirectoryEntries at_end(fd, false);
    EXPECT_TRUE(ReadAll(&at_end).empty());
    EXPECT_EQ(at_end.error(), 0);
  }
  {
    DirectoryEntries again(fd, true);
    std::vector<std::string> got = ReadAll(&again);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);
  }
  close(fd);
}

TEST(DirectoryEntriesTest, TypesComeFromTheDirectory) {
  ScopedTempDir temp;
  std::ofstream(temp.Path("file")).put('x');
  ASSERT_EQ(mkdir(temp.Path("sub").c_str(), 0755), 0);
  const int fd = open(temp.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  DirectoryEntries stream(fd, false);
  std::map<std::string, unsigned char> types;
  std::string_view name;
  unsigned char type;
  while (stream.Next(&name, &type)) types[std::string(name)] = type;
  close(fd);
  ASSERT_EQ(types.size(), 4u);
  // A file system that does not tell types gives DT_UNKNOWN for all.
  if (types["file"] == DT_UNKNOWN && types["sub"] == DT_UNKNOWN) GTEST_SKIP();
  EXPECT_EQ(types["file"], DT_REG);
  EXPECT_EQ(types["sub"], DT_DIR);
}

// A descriptor that is not a directory ends the reading with its error.
TEST(DirectoryEntriesTest, AFileIsNoDirectory) {
  ScopedTempDir temp;
  std::ofstream(temp.Path("file")).put('x');
  const int fd = open(temp.Path("file").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  DirectoryEntries stream(fd, false);
  EXPECT_TRUE(ReadAll(&stream).empty());
  EXPECT_EQ(stream.error(), ENOTDIR);
  close(fd);
}

}  // namespace
}  // namespace kestra
