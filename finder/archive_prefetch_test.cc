#include "finder/archive_prefetch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "finder/archives/block_reader.h"
#include "library/platform/directory.h"
#include "testing/fake_file_system.h"
#include "testing/forwarding_directory.h"

namespace kestra {
namespace {

// Notes the name of each file asked for, and checks the bytes asked.
class PrefetchRecordingDirectory : public ForwardingDirectory {
 public:
  PrefetchRecordingDirectory(Directory* dir, std::vector<std::string>* asked)
      : ForwardingDirectory(dir), asked_(asked) {}
  void Prefetch(const std::string& name, size_t bytes) override {
    EXPECT_EQ(bytes, BlockReader::kFirstRead) << name;
    asked_->push_back(name);
  }

 private:
  std::vector<std::string>* asked_;
};

FindRecord Entry(const std::string& name, uint8_t attr = kAttrArchive) {
  FindRecord entry;
  entry.Name = name;
  entry.Attr = attr;
  return entry;
}

class PrefetchArchivesTest : public ::testing::Test {
 protected:
  PrefetchArchivesTest() {
    fs_.AddDirectory("/d");
    EXPECT_EQ(fs_.OpenDirectory("/d", &inner_), kDosOk);
    dir_ = std::make_unique<PrefetchRecordingDirectory>(inner_.get(), &asked_);
  }

  FakeFileSystem fs_;
  std::unique_ptr<Directory> inner_;
  std::unique_ptr<Directory> dir_;
  std::vector<std::string> asked_;
};

// Exactly the files the listing opens are asked for, in directory order:
// plain files (read-only ones too) whose names give a kind searched; not
// hidden, system or directory entries, nor names of kinds not searched.
TEST_F(PrefetchArchivesTest, AsksForTheFilesTheListingOpens) {
  const std::vector<FindRecord> entries = {
      Entry("b.ZIP"),
      Entry("readme.txt"),
      Entry("a.arj"),
      Entry("sub.zip", kAttrDirectory),
      Entry("hidden.zip", kAttrArchive | kAttrHidden),
      Entry("system.zip", kAttrArchive | kAttrSystem),
      Entry("kept.zip", kAttrArchive | kAttrReadOnly),
      Entry("old.zip", 0),
      Entry("tape.tar.gz"),
      Entry("zip"),
  };
  struct Case {
    const char* what;
    bool zip, arj, tar;
    std::vector<std::string> asked;
  };
  const Case cases[] = {
      {"zip only", true, false, false, {"b.ZIP", "kept.zip", "old.zip"}},
      {"zip and arj", true, true, false, {"b.ZIP", "a.arj", "kept.zip", "old.zip"}},
      {"tar only (compressed tar too)", false, false, true, {"tape.tar.gz"}},
      {"no kind", false, false, false, {}},
  };
  for (const Case& c : cases) {
    asked_.clear();
    ArchiveListOptions options;
    options.SearchZip = c.zip;
    options.SearchArj = c.arj;
    options.SearchTar = c.tar;
    EXPECT_EQ(PrefetchArchives(dir_.get(), entries, options), c.asked.size()) << c.what;
    EXPECT_EQ(asked_, c.asked) << c.what;
  }
}

// Members taken from a catalog need no file: none is asked for.
TEST_F(PrefetchArchivesTest, NothingWhenMembersComeFromElsewhere) {
  class NoMembers : public ArchiveMemberSource {
    ArchiveReadOutcome Read(Directory*, const std::string&, ArchiveKind,
                            ArchiveVisitor*) override {
      return ArchiveReadOutcome::kNotRecorded;
    }
  } catalog;
  ArchiveListOptions options;
  options.SearchZip = true;
  options.members = &catalog;
  EXPECT_EQ(PrefetchArchives(dir_.get(), {Entry("a.zip")}, options), 0u);
  EXPECT_TRUE(asked_.empty());
}

// A directory of many archives has only its first ones asked for at once.
TEST_F(PrefetchArchivesTest, AtMostABoundedNumberAtOnce) {
  std::vector<FindRecord> entries;
  for (size_t i = 0; i < kMaxPrefetchedArchives + 10; ++i)
    entries.push_back(Entry("a" + std::to_string(i) + ".zip"));
  ArchiveListOptions options;
  options.SearchZip = true;
  EXPECT_EQ(PrefetchArchives(dir_.get(), entries, options), kMaxPrefetchedArchives);
  ASSERT_EQ(asked_.size(), kMaxPrefetchedArchives);
  EXPECT_EQ(asked_.front(), "a0.zip");
  EXPECT_EQ(asked_.back(), "a" + std::to_string(kMaxPrefetchedArchives - 1) + ".zip");
}

}  // namespace
}  // namespace kestra
