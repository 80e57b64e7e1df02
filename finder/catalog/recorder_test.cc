#include "finder/catalog/recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "finder/catalog/catalog_file_system.h"
#include "finder/catalog/record_codec.h"
#include "library/platform/real_file_system.h"
#include "library/text/diz_text.h"
#include "testing/fixtures.h"
#include "testing/scoped_temp_dir.h"

namespace kestra {
namespace {

namespace fs = std::filesystem;

void Spit(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Gathers a replayed archive's member names.
class Names : public ArchiveVisitor {
 public:
  void Member(const ArchiveMember& m) override { names.emplace_back(m.Name()); }
  void Message(std::string_view) override {}
  std::vector<std::string> names;
};

class RecorderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_ = temp_.Path("tree");
    fs::create_directories(tree_ + "/sub/deeper");
    Spit(tree_ + "/DESCRIPT.ION", "members.zip Some members\r\n");
    Spit(tree_ + "/members.zip", ReadFixture("members.zip"));
    Spit(tree_ + "/sub/notes.txt", "n");
    ASSERT_EQ(store_.OpenForRecording(temp_.Path("c.db"), false), CatalogOpen::kOk);
  }

  RecordingCounts Record(const std::string& root) {
    RecordingCounts counts;
    EXPECT_EQ(recorder_.Record(root, &counts), RecordResult::kRecorded);
    return counts;
  }

  // The entries of path and the members of archive in it, from the catalog.
  std::vector<std::string> Recorded(const std::string& path, const std::string& archive) {
    CatalogFileSystem catalog(&store_);
    std::unique_ptr<Directory> dir;
    std::vector<std::string> seen;
    if (catalog.OpenDirectory(path, &dir) != kDosOk) return {"(no directory)"};
    std::vector<FindRecord> entries;
    EXPECT_EQ(dir->List(ListingDetail::kFullStatus, &entries), kDosOk);
    for (const FindRecord& e : entries) seen.push_back(e.Name);
    if (!archive.empty()) {
      Names names;
      catalog.members()->Read(dir.get(), archive, ArchiveKind::kZip, &names);
      for (const std::string& n : names.names) seen.push_back("+" + n);
    }
    return seen;
  }

  ScopedTempDir temp_;
  std::string tree_;
  CatalogStore store_;
  RealFileSystem fs_;
  FinderOptions opts_;
  Recorder recorder_{&fs_, &store_, opts_};
};

TEST_F(RecorderTest, UnchangedFilesAreTakenFromTheCatalog) {
  const RecordingCounts first = Record(tree_);
  EXPECT_EQ(first.directories, 3);
  EXPECT_EQ(first.read, 2);  // the description file and the archive
  EXPECT_EQ(first.reused, 0);
  EXPECT_EQ(first.diz_read, 1);
  EXPECT_GT(first.members, 0);

  const RecordingCounts again = Record(tree_ + "/");
  EXPECT_EQ(again.read, 0);
  EXPECT_EQ(again.reused, 2);
  EXPECT_EQ(again.diz_read, 0);
  EXPECT_EQ(again.diz_reused, 1);
  EXPECT_EQ(again.members, first.members);
  const std::vector<std::string> before = Recorded(tree_, "members.zip");

  // Another time (also the status-change time moves) reads it again.
  fs::last_write_time(tree_ + "/members.zip",
                      fs::last_write_time(tree_ + "/members.zip") - std::chrono::hours(1));
  const RecordingCounts touched = Record(tree_);
  EXPECT_EQ(touched.read, 1);
  EXPECT_EQ(touched.reused, 1);
  EXPECT_EQ(touched.diz_read, 1);
  EXPECT_EQ(Recorded(tree_, "members.zip"), before);
}

// Rewriting files in place with their size kept and their modification
// time put back leaves only the status-change time to tell: they are read
// again all the same.
TEST_F(RecorderTest, AChangeThatKeepsSizeAndModificationTimeIsReadAgain) {
  Record(tree_);
  std::unique_ptr<Directory> dir;
  ASSERT_EQ(fs_.OpenDirectory(tree_, &dir), kDosOk);
  FileStamp recorded_desc;
  ASSERT_EQ(dir->Stamp("DESCRIPT.ION", &recorded_desc), kDosOk);
  FileStamp recorded_zip;
  ASSERT_EQ(dir->Stamp("members.zip", &recorded_zip), kDosOk);
  const std::string zip = ReadFixture("members.zip");
  const auto desc_time = fs::last_write_time(tree_ + "/DESCRIPT.ION");
  const auto zip_time = fs::last_write_time(tree_ + "/members.zip");
  // The status-change time moves in ticks of the file system's clock: the
  // rewrite is done again until it shows.
  FileStamp desc_now;
  FileStamp zip_now;
  for (int tries = 0; tries < 200; ++tries) {
    Spit(tree_ + "/DESCRIPT.ION", "members.zip Sane members\r\n");
    Spit(tree_ + "/members.zip", zip);
    fs::last_write_time(tree_ + "/DESCRIPT.ION", desc_time);
    fs::last_write_time(tree_ + "/members.zip", zip_time);
    ASSERT_EQ(dir->Stamp("DESCRIPT.ION", &desc_now), kDosOk);
    ASSERT_EQ(dir->Stamp("members.zip", &zip_now), kDosOk);
    if (desc_now.changed_ns != recorded_desc.changed_ns &&
        zip_now.changed_ns != recorded_zip.changed_ns)
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(desc_now.size, recorded_desc.size);
  ASSERT_EQ(desc_now.modified_ns, recorded_desc.modified_ns);
  ASSERT_NE(desc_now.changed_ns, recorded_desc.changed_ns);
  ASSERT_EQ(zip_now.size, recorded_zip.size);
  ASSERT_EQ(zip_now.modified_ns, recorded_zip.modified_ns);
  ASSERT_NE(zip_now.changed_ns, recorded_zip.changed_ns);

  const RecordingCounts again = Record(tree_);
  EXPECT_EQ(again.read, 2);  // the description file and the archive
  EXPECT_EQ(again.reused, 0);
  EXPECT_EQ(again.diz_read, 1);
  EXPECT_EQ(again.diz_reused, 0);
  CatalogFileSystem catalog(&store_);
  std::unique_ptr<Directory> recorded;
  ASSERT_EQ(catalog.OpenDirectory(tree_, &recorded), kDosOk);
  std::string desc;
  ASSERT_EQ(recorded->ReadFile("DESCRIPT.ION", &desc), kDosOk);
  EXPECT_EQ(desc, "members.zip Sane members\r\n");
}

TEST_F(RecorderTest, RecordingAgainSeesEveryChange) {
  Record(tree_);
  fs::rename(tree_ + "/sub/notes.txt", tree_ + "/sub/renamed.txt");
  Spit(tree_ + "/members.zip", ReadFixture("empty.zip"));
  fs::remove(tree_ + "/sub/deeper");
  Record(tree_);
  EXPECT_EQ(Recorded(tree_ + "/sub", ""),
            (std::vector<std::string>{".", "..", "renamed.txt"}));
  EXPECT_EQ(Recorded(tree_ + "/sub/deeper", ""), std::vector<std::string>{"(no directory)"});
  const std::vector<std::string> top = Recorded(tree_, "members.zip");
  EXPECT_EQ(std::count_if(top.begin(), top.end(),
                          [](const std::string& s) { return s[0] == '+'; }),
            0);
}

// Rows of the old recording that the new one does not make go, though
// the directory's own status and its other rows stay as they were.
TEST_F(RecorderTest, RowsTheNewRecordingDoesNotMakeGo) {
  Record(tree_);
  ASSERT_GT(Recorded(tree_, "members.zip").size(), 4u);
  FinderOptions no_zip;
  no_zip.SearchZip = false;
  Recorder recorder(&fs_, &store_, no_zip);
  RecordingCounts counts;
  ASSERT_EQ(recorder.Record(tree_, &counts), RecordResult::kRecorded);
  EXPECT_EQ(counts.members, 0);
  std::vector<std::string> top = Recorded(tree_, "members.zip");
  std::sort(top.begin(), top.end());  // in the directory's own order
  EXPECT_EQ(top, (std::vector<std::string>{".", "..", "DESCRIPT.ION", "members.zip", "sub"}));
  // A subdirectory that became a file goes with what was below it.
  fs::remove_all(tree_ + "/sub");
  Spit(tree_ + "/sub", "now a file");
  Record(tree_);
  EXPECT_EQ(Recorded(tree_ + "/sub", ""), std::vector<std::string>{"(no directory)"});
  EXPECT_EQ(Recorded(tree_ + "/sub/deeper", ""), std::vector<std::string>{"(no directory)"});
  EXPECT_FALSE(store_.failed());
}

TEST_F(RecorderTest, APartRecordedAgainReplacesThatPartAndDroppingRemovesIt) {
  Record(tree_);
  Spit(tree_ + "/sub/later.txt", "l");
  Record(tree_ + "/sub");
  // Still one tree: the part went into its place.
  ASSERT_EQ(store_.Trees().size(), 1u);
  std::vector<std::string> sub = Recorded(tree_ + "/sub", "");
  std::sort(sub.begin(), sub.end());  // in the directory's own order
  EXPECT_EQ(sub, (std::vector<std::string>{".", "..", "deeper", "later.txt", "notes.txt"}));
  int64_t dropped = 0;
  ASSERT_TRUE(recorder_.Drop(tree_ + "/sub", &dropped));
  EXPECT_EQ(dropped, 2);
  EXPECT_EQ(Recorded(tree_ + "/sub", ""), std::vector<std::string>{"(no directory)"});
  ASSERT_TRUE(recorder_.Drop(tree_, &dropped));
  EXPECT_EQ(dropped, 1);
  EXPECT_TRUE(store_.Trees().empty());
  EXPECT_FALSE(store_.failed());
}

TEST_F(RecorderTest, ArchivesDizBytesComeBackFromTheCatalog) {
  Spit(tree_ + "/game.zip", ReadFixture("diz/deflated.zip"));
  Spit(tree_ + "/plain.zip", ReadFixture("diz/plain.zip"));
  const RecordingCounts first = Record(tree_);
  EXPECT_EQ(first.diz_read, 3);
  CatalogFileSystem catalog(&store_);
  std::unique_ptr<Directory> dir;
  ASSERT_EQ(catalog.OpenDirectory(tree_, &dir), kDosOk);
  std::string bytes;
  ASSERT_TRUE(catalog.diz()->Read(dir.get(), "game.zip", &bytes));
  EXPECT_EQ(bytes.compare(0, 15, "SUPER GAME v1.0"), 0) << bytes;
  EXPECT_FALSE(catalog.diz()->Read(dir.get(), "plain.zip", &bytes));
  EXPECT_FALSE(catalog.diz()->Read(dir.get(), "missing.zip", &bytes));

  // A forged row longer than any reading gives is cut as a reading cuts.
  ASSERT_TRUE(store_.Begin());
  DizRow forged;
  forged.found = true;
  forged.bytes.assign(kDizBytes + 100, 'x');
  ASSERT_TRUE(store_.AddDiz(store_.Trees()[0].top, "forged.zip", forged));
  ASSERT_TRUE(store_.Commit());
  ASSERT_TRUE(catalog.diz()->Read(dir.get(), "forged.zip", &bytes));
  EXPECT_EQ(bytes.size(), kDizBytes);

  // Without DIZ texts, the recording keeps none.
  FinderOptions no_diz;
  no_diz.TakeDiz = false;
  Recorder recorder(&fs_, &store_, no_diz);
  RecordingCounts counts;
  ASSERT_EQ(recorder.Record(tree_, &counts), RecordResult::kRecorded);
  EXPECT_EQ(counts.diz_read + counts.diz_reused, 0);
  CatalogFileSystem after(&store_);
  ASSERT_EQ(after.OpenDirectory(tree_, &dir), kDosOk);
  EXPECT_FALSE(after.diz()->Read(dir.get(), "game.zip", &bytes));
}

TEST(TreePaths, ComponentsAndHolding) {
  EXPECT_EQ(TreePath("/a/b///"), "/a/b");
  EXPECT_EQ(TreePath("/"), "/");
  EXPECT_TRUE(PathHolds("/a", "/a"));
  EXPECT_TRUE(PathHolds("/a", "/a/b"));
  EXPECT_FALSE(PathHolds("/a", "/ab"));
  EXPECT_TRUE(PathHolds("/", "/ab"));
  EXPECT_EQ(ComponentsBelow("/a", "/a/b/c"), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(ComponentsBelow("/", "/x"), (std::vector<std::string>{"x"}));
  EXPECT_TRUE(ComponentsBelow("/a", "/a").empty());
}

}  // namespace
}  // namespace kestra
