#include "finder/catalog/catalog_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "finder/catalog/directory_index.h"
#include "finder/catalog/record_codec.h"
#include "finder/catalog/sqlite_db.h"
#include "testing/scoped_temp_dir.h"

namespace kestra {
namespace {

// Reads the whole file as raw bytes, so a file can be compared before and after an open that must
// not write to it.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Spit(const std::string& path, const std::string& bytes) {
  // The temporary stream opens in binary mode and truncates the file, so the bytes land unchanged;
  // it closes at the end of this statement, before the caller reads the file again.
  std::ofstream(path, std::ios::binary) << bytes;
}

// Makes a SQLite database at path with the given mark and one table.
void MakeDatabase(const std::string& path, int64_t application_id, int64_t version) {
  SqliteDb db;
  ASSERT_TRUE(db.Open(path, DbMode::kCreate));
  const std::string sql = "CREATE TABLE t(x); INSERT INTO t VALUES(1);"
                          "PRAGMA application_id=" + std::to_string(application_id) +
                          "; PRAGMA user_version=" + std::to_string(version) + ";";
  ASSERT_TRUE(db.Exec(sql.c_str())) << db.ErrorText();
}

TEST(CatalogStore, NewCatalogGetsTheMarkAndOpensForSearch) {
  ScopedTempDir temp;
  const std::string path = temp.Path("catalog.db");
  {
    // The store lives in its own block, so it lets go of the file before the file is opened
    // directly below.
    CatalogStore store;
    ASSERT_EQ(store.OpenForRecording(path, false), CatalogOpen::kOk);
  }
  SqliteDb db;
  ASSERT_TRUE(db.Open(path, DbMode::kReadOnly));
  int64_t id = 0, version = 0;
  ASSERT_TRUE(db.PragmaInt("application_id", &id));
  ASSERT_TRUE(db.PragmaInt("user_version", &version));
  EXPECT_EQ(id, kCatalogApplicationId);
  EXPECT_EQ(version, kCatalogLayoutVersion);
  // Closed before the store opens the file, so the two connections do not overlap.
  db.Close();
  CatalogStore search;
  EXPECT_EQ(search.OpenForSearch(path, true), CatalogOpen::kOk);
  EXPECT_TRUE(search.Trees().empty());
  EXPECT_FALSE(search.failed());
}

TEST(CatalogStore, FilesThatAreNoCatalogAreRefusedAndLeftAlone) {
  struct Case {
    const char* what;
    std::string bytes;  // written as the file, unless a database is made
    int64_t application_id;
    int64_t version;
    CatalogOpen expected;
  };
  // An application id of 0 means the bytes are written as the file; any other id makes a real
  // database with that mark. The right id with user_version 0 is still refused, and a version one
  // above the layout is kNewer, not kNotCatalog.
  const Case cases[] = {
      {"a text file", "these are not the pages of a database\n", 0, 0,
       CatalogOpen::kNotCatalog},
      {"an empty file", "", 0, 0, CatalogOpen::kNotCatalog},
      {"another program's database", "", 7, 1, CatalogOpen::kNotCatalog},
      {"a catalog without a version", "", kCatalogApplicationId, 0,
       CatalogOpen::kNotCatalog},
      {"a newer catalog", "", kCatalogApplicationId, kCatalogLayoutVersion + 1,
       CatalogOpen::kNewer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedTempDir temp;
    const std::string path = temp.Path("catalog.db");
    if (c.application_id != 0)
      MakeDatabase(path, c.application_id, c.version);
    else
      Spit(path, c.bytes);
    // Taken before either open, so both modes are checked against the untouched bytes.
    const std::string before = Slurp(path);
    {
      CatalogStore store;
      EXPECT_EQ(store.OpenForRecording(path, true), c.expected);
    }
    {
      CatalogStore store;
      EXPECT_EQ(store.OpenForSearch(path, true), c.expected);
    }
    EXPECT_EQ(Slurp(path), before);
    // No journal was left beside it either.
    EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
  }
}

TEST(CatalogStore, DamagedPagesAreFoundBeforeAnythingIsWritten) {
  ScopedTempDir temp;
  const std::string path = temp.Path("catalog.db");
  {
    CatalogStore store;
    ASSERT_EQ(store.OpenForRecording(path, false), CatalogOpen::kOk);
    ASSERT_TRUE(store.Begin());
    const int64_t tree = store.AddTree("/data");
    DirectoryRow row;
    // 50 directories of 3000 bytes each make the file span many pages, so the scrambling below
    // reaches stored rows.
    row.entries = std::string(3000, 'e');
    for (int i = 0; i < 50; ++i)
      ASSERT_NE(store.AddDirectory(tree, std::nullopt, "d" + std::to_string(i), row), 0);
    ASSERT_TRUE(store.Commit());
  }
  {
    // Every change sits in the main file once the log is folded in.
    SqliteDb db;
    ASSERT_TRUE(db.Open(path, DbMode::kReadWrite));
    // The TRUNCATE checkpoint folds the write-ahead log into the main file, so the bytes scrambled
    // below are the ones that hold the rows.
    ASSERT_TRUE(db.Exec("PRAGMA wal_checkpoint(TRUNCATE)"));
  }
  std::string bytes = Slurp(path);
  ASSERT_GT(bytes.size(), 8192u);
  // The header stays; pages after the first are scrambled.
  for (size_t i = 4096 + 100; i < bytes.size(); i += 7) bytes[i] = char(bytes[i] ^ 0x5A);
  Spit(path, bytes);
  CatalogStore store;
  EXPECT_EQ(store.OpenForRecording(path, true), CatalogOpen::kNotCatalog);
  // Refused before anything was written: the damaged bytes are still exactly as written.
  EXPECT_EQ(Slurp(path), bytes);
}

TEST(CatalogStore, RowsComeBackAsWritten) {
  ScopedTempDir temp;
  const std::string path = temp.Path("c.db");
  CatalogStore store;
  ASSERT_EQ(store.OpenForRecording(path, false), CatalogOpen::kOk);
  ASSERT_TRUE(store.Begin());
  const int64_t tree = store.AddTree("/media/cd");
  DirectoryRow top;
  // Built with an explicit length, so the NUL bytes are kept and the blob must come back whole.
  top.entries = std::string("\0\1\2", 3);
  top.desc_name = "DESCRIPT.ION";
  // Twelve bytes, ending in a NUL and holding high bytes, to show the description is stored as
  // bytes and not as text.
  top.desc_bytes = std::string("a.zip \xE9t\xE9\r\n\0", 12);
  top.desc_stamp = FileStamp{12, 1234567890123, 1234567899999};
  // The top directory has no parent and is named by the tree's root.
  const int64_t top_id = store.AddDirectory(tree, std::nullopt, "/media/cd", top);
  ASSERT_TRUE(store.SetTreeTop(tree, top_id));
  DirectoryRow sub;
  // A directory that could not be opened: only the code is set, and its unset stamp must come back
  // unset (checked below).
  sub.open_code = kDosAccessDenied;
  // A name with a quote and a NUL-free odd byte: bound, never spliced in.
  const std::string odd = "it's \xFF; DROP TABLE dirs";
  // The odd name is stored and later found only by the exact bytes, as the failed prefix lookup
  // below shows.
  const int64_t sub_id = store.AddDirectory(tree, top_id, odd, sub);
  ArchiveRow archive;
  archive.outcome = 2;
  archive.members = "blob";
  ASSERT_TRUE(store.AddArchive(top_id, "a.zip", archive));
  DizRow diz;
  diz.found = true;
  diz.bytes = std::string("GAME\0\x1b[1m\xC9\r\n", 11);
  diz.stamp = FileStamp{319, 42, 43};
  ASSERT_TRUE(store.AddDiz(top_id, "a.zip", diz));
  // A DIZ row with found false still records a stamp, and it is told apart from no row at all:
  // c.lzh, never added, loads as false.
  DizRow none;
  none.stamp = FileStamp{132, 1, 2};
  ASSERT_TRUE(store.AddDiz(top_id, "b.arj", none));
  ASSERT_TRUE(store.Commit());

  const std::vector<TreeRow> trees = store.Trees();
  ASSERT_EQ(trees.size(), 1u);
  EXPECT_EQ(trees[0].root, "/media/cd");
  EXPECT_EQ(trees[0].top, top_id);
  int64_t found = 0;
  ASSERT_TRUE(store.FindChild(top_id, odd, &found));
  EXPECT_EQ(found, sub_id);
  EXPECT_FALSE(store.FindChild(top_id, "it's", &found));
  DirectoryRow back;
  ASSERT_TRUE(store.LoadDirectory(top_id, &back));
  EXPECT_EQ(back.entries, top.entries);
  EXPECT_EQ(back.desc_bytes, top.desc_bytes);
  EXPECT_EQ(back.desc_stamp, top.desc_stamp);
  ASSERT_TRUE(store.LoadDirectory(sub_id, &back));
  EXPECT_EQ(back.open_code, kDosAccessDenied);
  EXPECT_FALSE(back.desc_stamp.has_value());
  ArchiveRow archive_back;
  ASSERT_TRUE(store.LoadArchive(top_id, "a.zip", &archive_back));
  EXPECT_EQ(archive_back.outcome, 2);
  EXPECT_EQ(archive_back.members, "blob");
  // Archive names match byte for byte, so a name differing only in case is not found.
  EXPECT_FALSE(store.LoadArchive(top_id, "A.ZIP", &archive_back));
  DizRow diz_back;
  ASSERT_TRUE(store.LoadDiz(top_id, "a.zip", &diz_back));
  EXPECT_TRUE(diz_back.found);
  EXPECT_EQ(diz_back.bytes, diz.bytes);
  EXPECT_EQ(diz_back.stamp, diz.stamp);
  ASSERT_TRUE(store.LoadDiz(top_id, "b.arj", &diz_back));
  EXPECT_FALSE(diz_back.found);
  EXPECT_TRUE(diz_back.bytes.empty());
  EXPECT_EQ(diz_back.stamp, none.stamp);
  EXPECT_FALSE(store.LoadDiz(top_id, "c.lzh", &diz_back));

  ASSERT_TRUE(store.Begin());
  // Two directories go: the top and its one child.
  EXPECT_EQ(store.DeleteSubtree(top_id), 2);
  ASSERT_TRUE(store.Commit());
  // The top's archive and DIZ rows went with it.
  EXPECT_FALSE(store.LoadArchive(top_id, "a.zip", &archive_back));
  EXPECT_FALSE(store.LoadDiz(top_id, "a.zip", &diz_back));
  EXPECT_FALSE(store.failed());
}

TEST(CatalogStore, ACatalogOfTheFirstLayoutIsSearchedAndUpgradedByARecording) {
  ScopedTempDir temp;
  const std::string path = temp.Path("c.db");
  {
    CatalogStore store;
    ASSERT_EQ(store.OpenForRecording(path, false), CatalogOpen::kOk);
  }
  {
    // The first layout: no DIZ table.
    SqliteDb db;
    ASSERT_TRUE(db.Open(path, DbMode::kReadWrite));
    // Dropping the DIZ table and setting version 1 turns the new catalog into one of the first
    // layout.
    ASSERT_TRUE(db.Exec("DROP TABLE dizzes; PRAGMA user_version=1;")) << db.ErrorText();
  }
  {
    CatalogStore search;
    ASSERT_EQ(search.OpenForSearch(path, true), CatalogOpen::kOk);
    DizRow row;
    // In a first-layout catalog LoadDiz reports no row rather than failing on the missing table.
    EXPECT_FALSE(search.LoadDiz(1, "a.zip", &row));
    EXPECT_FALSE(search.failed());
  }
  {
    CatalogStore store;
    ASSERT_EQ(store.OpenForRecording(path, true), CatalogOpen::kOk);
    ASSERT_TRUE(store.Begin());
    DizRow row;
    row.found = true;
    row.bytes = "text";
    // No directory 1 was ever recorded; the test only needs the DIZ table to exist after the
    // upgrade.
    ASSERT_TRUE(store.AddDiz(1, "a.zip", row));
    ASSERT_TRUE(store.Commit());
  }
  SqliteDb db;
  ASSERT_TRUE(db.Open(path, DbMode::kReadOnly));
  int64_t version = 0;
  ASSERT_TRUE(db.PragmaInt("user_version", &version));
  // The upgrade goes straight to the current layout, past version 2.
  EXPECT_EQ(version, kCatalogLayoutVersion);
  db.Close();
  CatalogStore search;
  ASSERT_EQ(search.OpenForSearch(path, true), CatalogOpen::kOk);
  DizRow back;
  ASSERT_TRUE(search.LoadDiz(1, "a.zip", &back));
  EXPECT_EQ(back.bytes, "text");
}

// The index: each recording's segment lists its directories by gram; a
// segment goes with the last of its directories, so recording a tree
// again does not leave the old lists behind.
TEST(CatalogStore, SegmentsOfTheIndexGoWithTheirDirectories) {
  ScopedTempDir temp;
  const std::string path = temp.Path("c.db");
  CatalogStore store;
  ASSERT_EQ(store.OpenForRecording(path, false), CatalogOpen::kOk);
  ASSERT_TRUE(store.HasIndex());
  std::vector<Gram> doom;
  AddNameGrams("doom", &doom);
  SortGrams(&doom);
  // The four-character name yields two grams, the first and second lists read below.
  ASSERT_EQ(doom.size(), 2u);
  auto record = [&](const char* root, int64_t* first, int64_t* second) {
    ASSERT_TRUE(store.Begin());
    const int64_t tree = store.AddTree(root);
    ASSERT_TRUE(store.BeginSegment());
    GramPostings postings;
    DirectoryRow row;
    *first = store.AddDirectory(tree, std::nullopt, root, row);
    ASSERT_TRUE(store.SetTreeTop(tree, *first));
    // Only games is noisy, so NoisyDirectories must return the games directories and not the tops.
    row.noisy = kNoisyAlways;
    *second = store.AddDirectory(tree, *first, "games", row);
    postings.Add(*first, {});
    postings.Add(*second, doom);
    ASSERT_TRUE(store.EndSegment(postings, 2));
    ASSERT_TRUE(store.Commit());
  };
  int64_t a_top = 0, a_games = 0, b_top = 0, b_games = 0;
  record("/a", &a_top, &a_games);
  record("/b", &b_top, &b_games);
  std::vector<int64_t> ids;
  ASSERT_TRUE(store.LoadPostings(doom[0], &ids));
  // Sorted because the lists of different segments are appended unsorted.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<int64_t>{a_games, b_games}));
  ids.clear();
  ASSERT_TRUE(store.NoisyDirectories(kNoisyAlways, &ids));
  EXPECT_EQ(ids, (std::vector<int64_t>{a_games, b_games}));
  ids.clear();
  ASSERT_TRUE(store.NoisyDirectories(NoisyKindBit(ArchiveKind::kZip), &ids));
  // Directories marked kNoisyAlways are not returned when only a kind's bit is asked for.
  EXPECT_TRUE(ids.empty());
  int64_t parent = 0;
  ASSERT_TRUE(store.ParentOf(b_games, &parent));
  EXPECT_EQ(parent, b_top);
  // A tree's top has no parent, so ParentOf reports false.
  EXPECT_FALSE(store.ParentOf(b_top, &parent));

  // Dropping part of a tree keeps its segment; dropping the rest ends it.
  ASSERT_TRUE(store.Begin());
  EXPECT_EQ(store.DeleteSubtree(a_games), 1);
  ASSERT_TRUE(store.Commit());
  ids.clear();
  ASSERT_TRUE(store.LoadPostings(doom[1], &ids));
  // Segment 1 still counts the top of /a, so it stays, and its list still names the deleted
  // a_games.
  EXPECT_EQ(ids.size(), 2u);
  ASSERT_TRUE(store.Begin());
  // Trees()[0] is /a, the first recorded; deleting it removes the last live directory of segment
  // 1, so that segment and its lists go.
  ASSERT_TRUE(store.DeleteTree(store.Trees()[0].id));
  ASSERT_TRUE(store.Commit());
  ids.clear();
  ASSERT_TRUE(store.LoadPostings(doom[1], &ids));
  EXPECT_EQ(ids, (std::vector<int64_t>{b_games}));
  EXPECT_FALSE(store.failed());
}

TEST(CatalogStore, DirectoriesUpdatedInPlaceMoveToTheNewSegment) {
  ScopedTempDir temp;
  CatalogStore store;
  ASSERT_EQ(store.OpenForRecording(temp.Path("c.db"), false), CatalogOpen::kOk);
  std::vector<Gram> doom, quake;
  AddNameGrams("doom", &doom);
  AddNameGrams("quake", &quake);
  SortGrams(&doom);
  SortGrams(&quake);
  auto postings_of = [&](Gram gram) {
    std::vector<int64_t> ids;
    EXPECT_TRUE(store.LoadPostings(gram, &ids));
    std::sort(ids.begin(), ids.end());
    return ids;
  };
  ASSERT_TRUE(store.Begin());
  const int64_t tree = store.AddTree("/a");
  ASSERT_TRUE(store.BeginSegment());
  DirectoryRow row;
  const int64_t top = store.AddDirectory(tree, std::nullopt, "/a", row);
  const int64_t games = store.AddDirectory(tree, top, "games", row);
  GramPostings first;
  first.Add(top, doom);
  first.Add(games, doom);
  ASSERT_TRUE(store.EndSegment(first, 2));
  ASSERT_TRUE(store.Commit());

  // One of the two rewritten: the first segment stays for the other, and
  // still names it under its old grams (a search reads it once more).
  auto update = [&](const std::vector<int64_t>& ids) {
    ASSERT_TRUE(store.Begin());
    ASSERT_TRUE(store.BeginSegment());
    GramPostings postings;
    for (int64_t id : ids) {
      DirectoryRow old;
      ASSERT_TRUE(store.LoadDirectory(id, &old));
      ASSERT_TRUE(old.seg.has_value());
      DirectoryRow now;
      now.entries = "changed";
      ASSERT_TRUE(store.UpdateDirectory(id, old, now));
      postings.Add(id, quake);
    }
    ASSERT_TRUE(store.EndSegment(postings, int64_t(ids.size())));
    ASSERT_TRUE(store.Commit());
  };
  update({games});
  // The first segment keeps top and still lists games under doom, though games now holds other
  // names.
  EXPECT_EQ(postings_of(doom[0]), (std::vector<int64_t>{top, games}));
  EXPECT_EQ(postings_of(quake[0]), (std::vector<int64_t>{games}));
  // Both rewritten, the later id first: the lists are stored in order,
  // and the segments left with no directory go.
  update({games, top});
  // The first segment lost games in the first update and top now, and the second lost its only
  // directory, so both went with their doom lists.
  EXPECT_TRUE(postings_of(doom[0]).empty());
  EXPECT_EQ(postings_of(quake[0]), (std::vector<int64_t>{top, games}));
  DirectoryRow loaded;
  ASSERT_TRUE(store.LoadDirectory(games, &loaded));
  EXPECT_EQ(loaded.entries, "changed");
  EXPECT_FALSE(store.failed());
}

TEST(CatalogStore, SmallSegmentsAreMergedAndForgetWhatTheirDirectoriesHeld) {
  ScopedTempDir temp;
  const std::string path = temp.Path("c.db");
  CatalogStore store;
  ASSERT_EQ(store.OpenForRecording(path, false), CatalogOpen::kOk);
  std::vector<Gram> doom, quake;
  AddNameGrams("doom", &doom);
  AddNameGrams("quake", &quake);
  SortGrams(&doom);
  SortGrams(&quake);
  // The directory's entries are encoded for real, so a merge that indexes stored rows again finds
  // doom.txt or quake.txt in them.
  auto holding = [](const char* name) {
    FindRecord entry;
    entry.Name = name;
    DirectoryRow row;
    EncodeEntries({entry}, &row.entries);
    return row;
  };
  auto postings_of = [&](Gram gram) {
    std::vector<int64_t> ids;
    EXPECT_TRUE(store.LoadPostings(gram, &ids));
    std::sort(ids.begin(), ids.end());
    return ids;
  };
  auto segments = [&] {
    SqliteDb db;
    int64_t count = -1;
    if (!db.Open(path, DbMode::kReadOnly)) return count;
    SqliteStatement stmt = db.Prepare("SELECT COUNT(*) FROM segments");
    if (stmt.Step() == StepResult::kRow) count = stmt.ColumnInt(0);
    return count;
  };
  // As many small recordings as are kept, each of one directory holding
  // doom.txt; the first also of the top.
  ASSERT_TRUE(store.Begin());
  const int64_t tree = store.AddTree("/a");
  std::vector<int64_t> ids;
  // Eight segments of at most two directories each: MergeSmallSegments runs after each one but
  // merges only when there are more than kSmallSegmentsKept.
  for (size_t i = 0; i < CatalogStore::kSmallSegmentsKept; ++i) {
    ASSERT_TRUE(store.BeginSegment());
    GramPostings postings;
    if (i == 0) {
      ids.push_back(store.AddDirectory(tree, std::nullopt, "/a", holding("doom.txt")));
      postings.Add(ids.back(), doom);
    }
    ids.push_back(store.AddDirectory(tree, ids[0], "d" + std::to_string(i), holding("doom.txt")));
    postings.Add(ids.back(), doom);
    ASSERT_TRUE(store.EndSegment(postings, i == 0 ? 2 : 1));
    ASSERT_TRUE(store.MergeSmallSegments());
  }
  ASSERT_TRUE(store.Commit());
  // ids now holds nine directories: the top, which sits in the first segment, and d0 through d7.
  EXPECT_EQ(segments(), int64_t(CatalogStore::kSmallSegmentsKept));
  // One more, rewriting the top in place: its first segment still names
  // it under doom, until the small segments are merged.
  ASSERT_TRUE(store.Begin());
  ASSERT_TRUE(store.BeginSegment());
  DirectoryRow old;
  ASSERT_TRUE(store.LoadDirectory(ids[0], &old));
  DirectoryRow now = holding("quake.txt");
  // A ninth small segment, made by the in-place rewrite, so the next merge has more than eight to
  // join.
  ASSERT_TRUE(store.UpdateDirectory(ids[0], old, now));
  GramPostings postings;
  postings.Add(ids[0], quake);
  ASSERT_TRUE(store.EndSegment(postings, 1));
  // Before the merge the first segment still lists the top under doom, so all nine ids appear.
  EXPECT_EQ(postings_of(doom[0]), ids);
  ASSERT_TRUE(store.MergeSmallSegments());
  ASSERT_TRUE(store.Commit());
  EXPECT_EQ(segments(), 1);
  // The merge indexed every directory again from its stored entries, so the top, now holding
  // quake.txt, has left doom's list.
  EXPECT_EQ(postings_of(doom[0]), std::vector<int64_t>(ids.begin() + 1, ids.end()));
  EXPECT_EQ(postings_of(quake[0]), std::vector<int64_t>{ids[0]});
  EXPECT_FALSE(store.failed());
}

TEST(CatalogStore, AnUnfinishedTransactionLeavesTheCatalogAsItWas) {
  ScopedTempDir temp;
  const std::string path = temp.Path("c.db");
  {
    CatalogStore store;
    ASSERT_EQ(store.OpenForRecording(path, false), CatalogOpen::kOk);
    ASSERT_TRUE(store.Begin());
    store.AddTree("/kept");
    ASSERT_TRUE(store.Commit());
    ASSERT_TRUE(store.Begin());
    // The store is destroyed with this transaction still open, and the search below must not see
    // this tree.
    store.AddTree("/lost");
    // Closed without a commit, as a killed recording is.
  }
  CatalogStore search;
  ASSERT_EQ(search.OpenForSearch(path, true), CatalogOpen::kOk);
  const std::vector<TreeRow> trees = search.Trees();
  ASSERT_EQ(trees.size(), 1u);
  EXPECT_EQ(trees[0].root, "/kept");
}

}  // namespace
}  // namespace kestra
