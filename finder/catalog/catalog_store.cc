/*
 * Keeps a catalog of recorded directory trees in one SQLite file: trees, one dirs row per
 * directory with its encoded entries and description bytes, the archives and DIZ rows found in
 * each directory, and a gram index split into segments. Opening first checks the application_id
 * and user_version mark. A recording's opening may also make a new layout or bring an older one up
 * to date, each inside one BEGIN IMMEDIATE transaction, and indexes every directory already held.
 * While a segment is open, AddDirectory and UpdateDirectory stamp rows with it, and EndSegment
 * writes its gram lists and drops any segment left with no live directory. Read faults set failed_
 * instead of stopping the caller.
 */
#include "finder/catalog/catalog_store.h"

#include "finder/catalog/directory_index.h"
#include "finder/catalog/record_codec.h"

namespace kestra {

namespace {

// The layout of a new catalog. Paths and names are blobs: they are the
// bytes on disk, whatever their encoding.
constexpr const char* kLayout = R"sql(
CREATE TABLE trees(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  root BLOB NOT NULL UNIQUE,
  seq INTEGER NOT NULL,
  top INTEGER,
  fixed INTEGER
);
CREATE TABLE dirs(
  id INTEGER PRIMARY KEY,
  tree INTEGER NOT NULL,
  parent INTEGER,
  name BLOB NOT NULL,
  open_code INTEGER NOT NULL,
  list_code INTEGER NOT NULL,
  entries BLOB NOT NULL,
  desc_name BLOB NOT NULL,
  desc_code INTEGER NOT NULL,
  desc_bytes BLOB NOT NULL,
  desc_size INTEGER,
  desc_mtime INTEGER,
  desc_ctime INTEGER,
  seg INTEGER,
  noisy INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX dirs_child ON dirs(parent, name);
CREATE INDEX dirs_tree ON dirs(tree);
CREATE TABLE archives(
  dir INTEGER NOT NULL,
  name BLOB NOT NULL,
  outcome INTEGER NOT NULL,
  members BLOB NOT NULL,
  size INTEGER,
  mtime INTEGER,
  ctime INTEGER,
  PRIMARY KEY(dir, name)
) WITHOUT ROWID;
)sql";

// The table the second layout added: each archive file's FILE_ID.DIZ
// bytes (found 0: it had none), with the file's stamp when read.
constexpr const char* kDizTable = R"sql(
CREATE TABLE IF NOT EXISTS dizzes(
  dir INTEGER NOT NULL,
  name BLOB NOT NULL,
  found INTEGER NOT NULL,
  bytes BLOB NOT NULL,
  size INTEGER,
  mtime INTEGER,
  ctime INTEGER,
  PRIMARY KEY(dir, name)
) WITHOUT ROWID;
)sql";

// The narrowing index (third layout). Each recording stores one segment:
// for each gram, the directories of that recording that hold it. A
// segment goes once none of its directories is left; until then the ids
// of its directories recorded again since stand in it, and only make a
// search read a directory more.
constexpr const char* kIndexTables = R"sql(
CREATE TABLE IF NOT EXISTS segments(
  id INTEGER PRIMARY KEY,
  live INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS grams(
  gram INTEGER NOT NULL,
  seg INTEGER NOT NULL,
  dirs BLOB NOT NULL,
  PRIMARY KEY(gram, seg)
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS grams_seg ON grams(seg);
CREATE INDEX IF NOT EXISTS dirs_noisy ON dirs(noisy, id) WHERE noisy != 0;
)sql";

// The columns the third layout added to the tables of the older ones:
// table, column, and the statement that adds it.
struct AddedColumn {
  const char* table;
  const char* column;
  const char* add;
};
constexpr AddedColumn kIndexColumns[] = {
    {"dirs", "seg", "ALTER TABLE dirs ADD COLUMN seg INTEGER"},
    {"dirs", "noisy", "ALTER TABLE dirs ADD COLUMN noisy INTEGER NOT NULL DEFAULT 0"},
    {"trees", "fixed", "ALTER TABLE trees ADD COLUMN fixed INTEGER"},
};

// Slots of the cached statements.
enum Slot {
  kFindChild,
  kLoadDirectory,
  kLoadArchive,
  kAddDirectory,
  kAddArchive,
  kLoadDiz,
  kAddDiz,
  kLoadPostings,
  kParentOf,
  kLoadArchivesOf,
  kLoadDizzesOf,
  kLoadChildren,
  kUpdateDirectory,
  kDeleteArchive,
  kDeleteDiz,
  // kSlotCount must stay last: Cached sizes cached_ by it, so each slot above it indexes one
  // statement kept for the store's life.
  kSlotCount,
};

}  // namespace

// The id is checked before the version, so a foreign file with a large user_version reports
// kNotCatalog rather than kNewer. A file with the right id but a user_version below 1 is not taken
// as a catalog either. version_ is set only when kOk is returned.
CatalogOpen CatalogStore::CheckMark() {
  int64_t application_id = 0, version = 0;
  if (!db_.PragmaInt("application_id", &application_id) ||
      !db_.PragmaInt("user_version", &version))
    return CatalogOpen::kNotCatalog;
  if (application_id != kCatalogApplicationId) return CatalogOpen::kNotCatalog;
  if (version > kCatalogLayoutVersion) return CatalogOpen::kNewer;
  if (version < 1) return CatalogOpen::kNotCatalog;
  version_ = version;
  return CatalogOpen::kOk;
}

// A missing file is not opened at all and db_ stays closed; Trees then returns no tree. The BEGIN
// below is not committed here, so the read transaction stays open after this returns.
CatalogOpen CatalogStore::OpenForSearch(const std::string& path, bool exists) {
  if (!exists) return CatalogOpen::kMissing;
  if (!db_.Open(path, DbMode::kReadOnly)) return CatalogOpen::kNotCatalog;
  const CatalogOpen mark = CheckMark();
  if (mark != CatalogOpen::kOk) {
    db_.Close();
    return mark;
  }
  // The whole search reads one state of the catalog: a recording that
  // commits meanwhile is not seen half-way.
  return db_.Exec("BEGIN") ? CatalogOpen::kOk : CatalogOpen::kNotCatalog;
}

// An existing file gets two openings: a read-only one to check the mark and its integrity, then a
// read-write one. A file that does not exist is made with kCreate and given the full layout; a
// failure on that path is kCannotMake rather than kNotCatalog.
CatalogOpen CatalogStore::OpenForRecording(const std::string& path, bool exists) {
  if (exists) {
    // Nothing is written to a file before it is known for a catalog that
    // holds together: it is looked at read-only first.
    if (!db_.Open(path, DbMode::kReadOnly)) return CatalogOpen::kNotCatalog;
    CatalogOpen mark = CheckMark();
    // QuickCheck runs only on the read-only pass, and only once the mark is good, so a foreign
    // file is never scanned.
    if (mark == CatalogOpen::kOk && !db_.QuickCheck()) mark = CatalogOpen::kNotCatalog;
    db_.Close();
    if (mark != CatalogOpen::kOk) return mark;
    if (!db_.Open(path, DbMode::kReadWrite)) return CatalogOpen::kNotCatalog;
    // The file may have been swapped between the two openings.
    mark = CheckMark();
    if (mark != CatalogOpen::kOk) {
      db_.Close();
      return mark;
    }
    // WAL is set before Upgrade runs. Upgrade is called only when the version CheckMark just
    // stored is below the current layout.
    if (!db_.Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;") ||
        (version_ < kCatalogLayoutVersion && !Upgrade())) {
      db_.Close();
      return CatalogOpen::kNotCatalog;
    }
    return CatalogOpen::kOk;
  }
  if (!db_.Open(path, DbMode::kCreate)) return CatalogOpen::kCannotMake;
  if (!MakeLayout()) {
    db_.Close();
    return CatalogOpen::kCannotMake;
  }
  return CatalogOpen::kOk;
}

// A new catalog gets the current layout at once, with every table and column of all three layouts,
// so Upgrade never runs on it.
bool CatalogStore::MakeLayout() {
  // Another recording may have made the layout meanwhile: the exclusive
  // transaction decides, and the second one finds the mark.
  if (!db_.Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;")) return false;
  if (!db_.Exec("BEGIN IMMEDIATE")) return false;
  int64_t application_id = 0;
  if (!db_.PragmaInt("application_id", &application_id)) {
    db_.Exec("ROLLBACK");
    return false;
  }
  // The id is already set, so another recording made the layout first; this one commits an empty
  // transaction and changes nothing.
  if (application_id == kCatalogApplicationId) return db_.Exec("COMMIT");
  // The mark is written in the same transaction as the tables, so a file whose layout was only
  // partly made never carries the mark and is reported as kNotCatalog on a later opening.
  const std::string mark = "PRAGMA application_id=" + std::to_string(kCatalogApplicationId) +
                           "; PRAGMA user_version=" + std::to_string(kCatalogLayoutVersion) + ";";
  if (!db_.Exec(kLayout) || !db_.Exec(kDizTable) || !db_.Exec(kIndexTables) ||
      !db_.Exec(mark.c_str()) || !db_.Exec("COMMIT")) {
    db_.Exec("ROLLBACK");
    return false;
  }
  version_ = kCatalogLayoutVersion;
  return true;
}

// Returns false with the transaction rolled back on any fault; in that case version_ is left at
// the version found on disk.
bool CatalogStore::Upgrade() {
  // Another recording may have upgraded meanwhile: the exclusive
  // transaction decides, and what it finds done is not done again.
  if (!db_.Exec("BEGIN IMMEDIATE")) return false;
  int64_t version = 0;
  if (!db_.PragmaInt("user_version", &version)) {
    db_.Exec("ROLLBACK");
    return false;
  }
  // Another recording upgraded the catalog between this one's opening and its lock. The version
  // found is taken over and nothing more is done.
  if (version >= kCatalogLayoutVersion) {
    version_ = version;
    return db_.Exec("COMMIT");
  }
  version_ = version;
  // The first layout lacks the DIZ table (its archives get their DIZ
  // bytes when their trees are recorded again); the first two lack the
  // index, which is made from what the catalog holds, so that no tree
  // needs its disk again.
  const std::string mark = "PRAGMA user_version=" + std::to_string(kCatalogLayoutVersion) + ";";
  // added carries the result through the column loop: once a step fails, the loop stops, and the
  // whole upgrade rolls back.
  bool added = db_.Exec(kDizTable);
  for (const AddedColumn& column : kIndexColumns) {
    // A column is added only where it is missing.
    SqliteStatement has = db_.Prepare(
        "SELECT COUNT(*) FROM pragma_table_info(?1) WHERE name = ?2");
    has.BindText(1, column.table);
    has.BindText(2, column.column);
    if (!added || has.Step() != StepResult::kRow) {
      added = false;
      break;
    }
    // A count of 0 means the table lacks the column. For example, a second-layout catalog adds all
    // three columns here, while a catalog that already has one of them runs only the other two
    // ALTERs.
    if (has.ColumnInt(0) == 0) added = db_.Exec(column.add);
  }
  if (!added || !db_.Exec(kIndexTables)) {
    db_.Exec("ROLLBACK");
    return false;
  }
  // version_ is raised before the directories are indexed and set back to the found version if
  // indexing, the mark or the commit fails, so it matches what the rolled-back file holds.
  version_ = kCatalogLayoutVersion;
  if (!IndexEverything() || !db_.Exec(mark.c_str()) || !db_.Exec("COMMIT")) {
    db_.Exec("ROLLBACK");
    version_ = version;
    return false;
  }
  return true;
}

// Puts every directory, in id order, into a single new segment whose live count is the number of
// directories.
bool CatalogStore::IndexEverything() {
  return IndexDirectories("SELECT id FROM dirs ORDER BY id");
}

// Collects the segments whose live count is at most kSmallSegment. Nothing changes while their
// number is at most kSmallSegmentsKept; one more and all of them merge into one segment. It opens
// its own segment through IndexDirectories, so it must run while no recording's segment is open:
// BeginSegment would replace segment_ and clear moved_.
bool CatalogStore::MergeSmallSegments() {
  std::vector<int64_t> small;
  SqliteStatement select = db_.Prepare("SELECT id FROM segments WHERE live <= ?1");
  select.BindInt(1, kSmallSegment);
  for (;;) {
    const StepResult step = select.Step();
    if (step == StepResult::kDone) break;
    if (!Ok(step == StepResult::kRow)) return false;
    small.push_back(select.ColumnInt(0));
  }
  if (small.size() <= kSmallSegmentsKept) return true;
  // The set goes into a temp table so the SQL below can name it in subqueries. The table is
  // emptied before it is filled and again after use.
  if (!Ok(db_.Exec("CREATE TEMP TABLE IF NOT EXISTS merged(id INTEGER PRIMARY KEY);"
                   "DELETE FROM temp.merged;")))
    return false;
  SqliteStatement insert = db_.Prepare("INSERT INTO temp.merged(id) VALUES(?1)");
  for (int64_t id : small) {
    insert.Reset();
    insert.BindInt(1, id);
    if (!Ok(insert.Run())) return false;
  }
  // Their directories indexed again as they are now make one segment;
  // the lists of the old ones go, and with them the ids they still held
  // of directories since rewritten or gone.
  return Ok(IndexDirectories(
             "SELECT id FROM dirs WHERE seg IN (SELECT id FROM temp.merged) ORDER BY id")) &&
         Ok(db_.Exec("DELETE FROM grams WHERE seg IN (SELECT id FROM temp.merged);"
                     "DELETE FROM segments WHERE id IN (SELECT id FROM temp.merged);"
                     "DELETE FROM temp.merged;"));
}

// Each directory is rebuilt from what the catalog holds: its entries, its archives' member lists
// and its DIZ bytes, with no disk access. Its grams go into postings under its id, and its row
// gets the new segment and noisy bits. EndSegment then writes the lists and sets the segment's
// live count to the number of directories.
bool CatalogStore::IndexDirectories(const char* select_sql) {
  if (!BeginSegment()) return false;
  SqliteStatement dirs = db_.Prepare(select_sql);
  std::vector<int64_t> ids;
  // All ids are read before any row is updated, because the select may filter on seg (as a merge's
  // does), and updates during the stepping would change what it returns.
  for (;;) {
    const StepResult step = dirs.Step();
    if (step == StepResult::kDone) break;
    if (step == StepResult::kError) return false;
    ids.push_back(dirs.ColumnInt(0));
  }
  SqliteStatement archives =
      db_.Prepare("SELECT outcome, members, name FROM archives WHERE dir = ?1");
  SqliteStatement dizzes = db_.Prepare("SELECT found, bytes FROM dizzes WHERE dir = ?1");
  SqliteStatement update = db_.Prepare("UPDATE dirs SET seg = ?2, noisy = ?3 WHERE id = ?1");
  DirectoryIndexer indexer;
  GramPostings postings;
  DirectoryRow row;
  std::vector<FindRecord> entries;
  for (int64_t id : ids) {
    indexer.Reset();
    if (!LoadDirectory(id, &row)) return false;
    entries.clear();
    // Entries are decoded only when both the opening and the listing succeeded; otherwise the
    // indexer sees the row with no entries.
    if (row.open_code == kDosOk && row.list_code == kDosOk &&
        !DecodeEntries(row.entries, &entries))
      return false;
    indexer.Directory(row, entries);
    archives.Reset();
    archives.BindInt(1, id);
    for (;;) {
      const StepResult step = archives.Step();
      if (step == StepResult::kDone) break;
      if (step == StepResult::kError) return false;
      ArchiveRow archive;
      // Only the outcome and member list are needed for indexing, so the archive's stamp is not
      // read.
      archive.outcome = int(archives.ColumnInt(0));
      archive.members.assign(archives.ColumnBlob(1));
      indexer.Archive(archives.ColumnBlob(2), archive);
    }
    dizzes.Reset();
    dizzes.BindInt(1, id);
    for (;;) {
      const StepResult step = dizzes.Step();
      if (step == StepResult::kDone) break;
      if (step == StepResult::kError) return false;
      DizRow diz;
      diz.found = dizzes.ColumnInt(0) != 0;
      diz.bytes.assign(dizzes.ColumnBlob(1));
      indexer.Diz(diz);
    }
    postings.Add(id, *indexer.grams());
    update.Reset();
    update.BindInt(1, id);
    update.BindInt(2, segment_);
    update.BindInt(3, indexer.noisy());
    if (!update.Run()) return false;
  }
  return EndSegment(postings, int64_t(ids.size()));
}

// The first call sizes cached_. A slot is prepared once; after that, the SQL passed is ignored, so
// LoadDirectory's choice of text holds for the store's life. A failed prepare leaves the slot not
// ok, so it is tried again on the next call. Each fetch resets the statement, so one left mid-step
// by an earlier caller starts over.
SqliteStatement& CatalogStore::Cached(int slot, const char* sql) {
  if (cached_.empty()) cached_.resize(kSlotCount);
  SqliteStatement& stmt = cached_[size_t(slot)];
  if (!stmt.ok()) stmt = db_.Prepare(sql);
  stmt.Reset();
  return stmt;
}

// Trees come in seq order, which AddTree and MoveTreeLast keep as recording order. A step fault
// sets failed_ and returns the trees read so far.
std::vector<TreeRow> CatalogStore::Trees() {
  std::vector<TreeRow> trees;
  // A catalog not made yet holds no tree.
  if (!db_.is_open()) return trees;
  SqliteStatement stmt = db_.Prepare(
      HasIndex() ? "SELECT id, root, top, fixed FROM trees ORDER BY seq"
                 : "SELECT id, root, top, NULL FROM trees ORDER BY seq");
  for (;;) {
    const StepResult step = stmt.Step();
    if (step == StepResult::kDone) break;
    if (step == StepResult::kError) {
      failed_ = true;
      break;
    }
    TreeRow tree;
    tree.id = stmt.ColumnInt(0);
    tree.root.assign(stmt.ColumnBlob(1));
    tree.top = stmt.ColumnInt(2);
    // A NULL fixed (a tree from a catalog that did not record it, or an older layout read through
    // the NULL column) leaves tree.fixed unset.
    if (!stmt.ColumnIsNull(3)) tree.fixed = stmt.ColumnInt(3) != 0;
    trees.push_back(std::move(tree));
  }
  return trees;
}

// Returns false both when there is no such child and on a fault. Only a fault sets failed_.
bool CatalogStore::FindChild(int64_t parent, std::string_view name, int64_t* child) {
  SqliteStatement& stmt =
      Cached(kFindChild, "SELECT id FROM dirs WHERE parent = ?1 AND name = ?2");
  stmt.BindInt(1, parent);
  stmt.BindBlob(2, name);
  const StepResult step = stmt.Step();
  if (step == StepResult::kError) failed_ = true;
  if (step != StepResult::kRow) return false;
  *child = stmt.ColumnInt(0);
  return true;
}

namespace {

// Three columns in a row hold size, mtime and ctime. A NULL size means no stamp was recorded, and
// the other two are not read.
std::optional<FileStamp> StampColumns(const SqliteStatement& stmt, int first) {
  if (stmt.ColumnIsNull(first)) return std::nullopt;
  FileStamp stamp;
  stamp.size = stmt.ColumnInt(first);
  stamp.modified_ns = stmt.ColumnInt(first + 1);
  stamp.changed_ns = stmt.ColumnInt(first + 2);
  return stamp;
}

// Writes a stamp into three parameters in a row, the same layout StampColumns reads; no stamp
// binds all three to NULL.
void BindStamp(SqliteStatement* stmt, int first, const std::optional<FileStamp>& stamp) {
  if (!stamp) {
    for (int i = 0; i < 3; ++i) stmt->BindNull(first + i);
    return;
  }
  stmt->BindInt(first, stamp->size);
  stmt->BindInt(first + 1, stamp->modified_ns);
  stmt->BindInt(first + 2, stamp->changed_ns);
}

}  // namespace

// Unlike FindChild, a missing id counts as a fault: any outcome but a row sets failed_. noisy is
// not read back.
bool CatalogStore::LoadDirectory(int64_t id, DirectoryRow* row) {
  // A catalog of an older layout, searched, has no segments.
  SqliteStatement& stmt = Cached(
      kLoadDirectory,
      HasIndex() ? "SELECT tree, open_code, list_code, entries, desc_name, desc_code, "
                   "desc_bytes, desc_size, desc_mtime, desc_ctime, seg FROM dirs WHERE id = ?1"
                 : "SELECT tree, open_code, list_code, entries, desc_name, desc_code, "
                   "desc_bytes, desc_size, desc_mtime, desc_ctime, NULL FROM dirs WHERE id = ?1");
  stmt.BindInt(1, id);
  const StepResult step = stmt.Step();
  if (step != StepResult::kRow) {
    failed_ = true;
    return false;
  }
  row->id = id;
  row->tree = stmt.ColumnInt(0);
  row->open_code = int(stmt.ColumnInt(1));
  row->list_code = int(stmt.ColumnInt(2));
  row->entries.assign(stmt.ColumnBlob(3));
  row->desc_name.assign(stmt.ColumnBlob(4));
  row->desc_code = int(stmt.ColumnInt(5));
  row->desc_bytes.assign(stmt.ColumnBlob(6));
  row->desc_stamp = StampColumns(stmt, 7);
  // seg is cleared first so a row reused from an earlier call does not keep that call's segment.
  row->seg.reset();
  if (!stmt.ColumnIsNull(10)) row->seg = stmt.ColumnInt(10);
  return true;
}

// Compares only what a recording reads from disk; id, tree, seg and noisy are left out.
bool SameRecording(const DirectoryRow& a, const DirectoryRow& b) {
  return a.open_code == b.open_code && a.list_code == b.list_code &&
         a.desc_code == b.desc_code && a.desc_stamp == b.desc_stamp &&
         a.desc_name == b.desc_name && a.entries == b.entries && a.desc_bytes == b.desc_bytes;
}

// A missing row returns false without setting failed_; only a step fault sets it.
bool CatalogStore::LoadArchive(int64_t dir, std::string_view name, ArchiveRow* row) {
  SqliteStatement& stmt = Cached(
      kLoadArchive,
      "SELECT outcome, members, size, mtime, ctime FROM archives WHERE dir = ?1 AND name = ?2");
  stmt.BindInt(1, dir);
  stmt.BindBlob(2, name);
  const StepResult step = stmt.Step();
  if (step == StepResult::kError) failed_ = true;
  if (step != StepResult::kRow) return false;
  row->outcome = int(stmt.ColumnInt(0));
  row->members.assign(stmt.ColumnBlob(1));
  row->stamp = StampColumns(stmt, 2);
  return true;
}

// Reports no row, as though none had been recorded, without touching the database.
bool CatalogStore::LoadDiz(int64_t dir, std::string_view name, DizRow* row) {
  // A catalog of the first layout recorded no DIZ bytes.
  if (version_ < 2) return false;
  SqliteStatement& stmt = Cached(
      kLoadDiz,
      "SELECT found, bytes, size, mtime, ctime FROM dizzes WHERE dir = ?1 AND name = ?2");
  stmt.BindInt(1, dir);
  stmt.BindBlob(2, name);
  const StepResult step = stmt.Step();
  if (step == StepResult::kError) failed_ = true;
  if (step != StepResult::kRow) return false;
  row->found = stmt.ColumnInt(0) != 0;
  row->bytes.assign(stmt.ColumnBlob(1));
  row->stamp = StampColumns(stmt, 2);
  return true;
}

// Clears archives first, then fills it in name order, each entry's path taken from the name
// column. Returns false and sets failed_ on a fault, keeping the rows read so far.
bool CatalogStore::LoadArchivesOf(int64_t dir, std::vector<RecordedArchive>* archives) {
  archives->clear();
  SqliteStatement& stmt = Cached(
      kLoadArchivesOf,
      "SELECT name, outcome, members, size, mtime, ctime FROM archives "
      "WHERE dir = ?1 ORDER BY name");
  stmt.BindInt(1, dir);
  for (;;) {
    const StepResult step = stmt.Step();
    if (step == StepResult::kDone) return true;
    if (step == StepResult::kError) {
      failed_ = true;
      return false;
    }
    RecordedArchive archive;
    archive.path.assign(stmt.ColumnBlob(0));
    archive.row.outcome = int(stmt.ColumnInt(1));
    archive.row.members.assign(stmt.ColumnBlob(2));
    archive.row.stamp = StampColumns(stmt, 3);
    archives->push_back(std::move(archive));
  }
}

// Clears dizzes first, then fills it in name order; a first-layout catalog yields an empty list
// and true.
bool CatalogStore::LoadDizzesOf(int64_t dir,
                                std::vector<std::pair<std::string, DizRow>>* dizzes) {
  dizzes->clear();
  // A catalog of the first layout recorded no DIZ bytes.
  if (version_ < 2) return true;
  SqliteStatement& stmt = Cached(
      kLoadDizzesOf,
      "SELECT name, found, bytes, size, mtime, ctime FROM dizzes WHERE dir = ?1 ORDER BY name");
  stmt.BindInt(1, dir);
  for (;;) {
    const StepResult step = stmt.Step();
    if (step == StepResult::kDone) return true;
    if (step == StepResult::kError) {
      failed_ = true;
      return false;
    }
    DizRow row;
    row.found = stmt.ColumnInt(1) != 0;
    row.bytes.assign(stmt.ColumnBlob(2));
    row.stamp = StampColumns(stmt, 3);
    dizzes->emplace_back(std::string(stmt.ColumnBlob(0)), std::move(row));
  }
}

// Clears children first, then lists each child's name and id in name order, with the same fault
// handling as LoadArchivesOf.
bool CatalogStore::LoadChildren(int64_t parent,
                                std::vector<std::pair<std::string, int64_t>>* children) {
  children->clear();
  SqliteStatement& stmt = Cached(
      kLoadChildren, "SELECT name, id FROM dirs WHERE parent = ?1 ORDER BY name");
  stmt.BindInt(1, parent);
  for (;;) {
    const StepResult step = stmt.Step();
    if (step == StepResult::kDone) return true;
    if (step == StepResult::kError) {
      failed_ = true;
      return false;
    }
    children->emplace_back(std::string(stmt.ColumnBlob(0)), stmt.ColumnInt(1));
  }
}

// IMMEDIATE takes the write lock at the start, so two recordings cannot both read and then collide
// when they write.
bool CatalogStore::Begin() { return Ok(db_.Exec("BEGIN IMMEDIATE")); }

bool CatalogStore::Commit() { return Ok(db_.Exec("COMMIT")); }

void CatalogStore::Rollback() { db_.Exec("ROLLBACK"); }

// The new tree takes seq one past the largest (1 in an empty catalog, through COALESCE), so it
// sorts last; top stays NULL until SetTreeTop. root is UNIQUE, so a second tree with the same root
// fails and 0 is returned.
int64_t CatalogStore::AddTree(std::string_view root, bool fixed) {
  SqliteStatement stmt = db_.Prepare(
      "INSERT INTO trees(root, seq, fixed) "
      "VALUES(?1, (SELECT COALESCE(MAX(seq), 0) + 1 FROM trees), ?2)");
  stmt.BindBlob(1, root);
  stmt.BindInt(2, fixed ? 1 : 0);
  if (!Ok(stmt.Run())) return 0;
  return db_.LastInsertId();
}

bool CatalogStore::SetTreeTop(int64_t tree, int64_t top) {
  SqliteStatement stmt = db_.Prepare("UPDATE trees SET top = ?2 WHERE id = ?1");
  stmt.BindInt(1, tree);
  stmt.BindInt(2, top);
  return Ok(stmt.Run());
}

// With seqs 1, 2 and 3, the moved tree gets 4 and is listed last by Trees.
bool CatalogStore::MoveTreeLast(int64_t tree) {
  SqliteStatement stmt = db_.Prepare(
      "UPDATE trees SET seq = (SELECT MAX(seq) + 1 FROM trees) WHERE id = ?1");
  stmt.BindInt(1, tree);
  return Ok(stmt.Run());
}

// A tree's top directory is added with no parent (NULL). seg is the open segment, or NULL when
// none is open. Returns the new row id, or 0 on a fault.
int64_t CatalogStore::AddDirectory(int64_t tree, std::optional<int64_t> parent,
                                   std::string_view name, const DirectoryRow& row) {
  SqliteStatement& stmt = Cached(
      kAddDirectory,
      "INSERT INTO dirs(tree, parent, name, open_code, list_code, entries, desc_name, "
      "desc_code, desc_bytes, desc_size, desc_mtime, desc_ctime, seg, noisy) "
      "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)");
  stmt.BindInt(1, tree);
  if (parent)
    stmt.BindInt(2, *parent);
  else
    stmt.BindNull(2);
  stmt.BindBlob(3, name);
  stmt.BindInt(4, row.open_code);
  stmt.BindInt(5, row.list_code);
  stmt.BindBlob(6, row.entries);
  stmt.BindBlob(7, row.desc_name);
  stmt.BindInt(8, row.desc_code);
  stmt.BindBlob(9, row.desc_bytes);
  BindStamp(&stmt, 10, row.desc_stamp);
  if (segment_ != 0)
    stmt.BindInt(13, segment_);
  else
    stmt.BindNull(13);
  stmt.BindInt(14, row.noisy);
  if (!Ok(stmt.Run())) return 0;
  return db_.LastInsertId();
}

// old must be the row as it was loaded, since its seg decides which segment loses a live directory
// once EndSegment runs.
bool CatalogStore::UpdateDirectory(int64_t id, const DirectoryRow& old,
                                   const DirectoryRow& row) {
  SqliteStatement& stmt = Cached(
      kUpdateDirectory,
      "UPDATE dirs SET open_code = ?2, list_code = ?3, entries = ?4, desc_name = ?5, "
      "desc_code = ?6, desc_bytes = ?7, desc_size = ?8, desc_mtime = ?9, desc_ctime = ?10, "
      "seg = ?11, noisy = ?12 WHERE id = ?1");
  stmt.BindInt(1, id);
  stmt.BindInt(2, row.open_code);
  stmt.BindInt(3, row.list_code);
  stmt.BindBlob(4, row.entries);
  stmt.BindBlob(5, row.desc_name);
  stmt.BindInt(6, row.desc_code);
  stmt.BindBlob(7, row.desc_bytes);
  BindStamp(&stmt, 8, row.desc_stamp);
  if (segment_ != 0)
    stmt.BindInt(11, segment_);
  else
    stmt.BindNull(11);
  stmt.BindInt(12, row.noisy);
  if (!Ok(stmt.Run())) return false;
  // Its old segment keeps listing it under the old grams until it goes:
  // a search may read it once more, and finds what it holds now.
  if (old.seg && *old.seg != segment_) {
    if (!moved_.empty() && moved_.back().first == *old.seg)
      ++moved_.back().second;
    else
      moved_.emplace_back(*old.seg, 1);
  }
  return true;
}

// REPLACE on the (dir, name) key overwrites an archive recorded earlier under the same name
// instead of failing.
bool CatalogStore::AddArchive(int64_t dir, std::string_view name, const ArchiveRow& row) {
  SqliteStatement& stmt = Cached(
      kAddArchive,
      "INSERT OR REPLACE INTO archives(dir, name, outcome, members, size, mtime, ctime) "
      "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  stmt.BindInt(1, dir);
  stmt.BindBlob(2, name);
  stmt.BindInt(3, row.outcome);
  stmt.BindBlob(4, row.members);
  BindStamp(&stmt, 5, row.stamp);
  return Ok(stmt.Run());
}

bool CatalogStore::DeleteArchive(int64_t dir, std::string_view name) {
  SqliteStatement& stmt =
      Cached(kDeleteArchive, "DELETE FROM archives WHERE dir = ?1 AND name = ?2");
  stmt.BindInt(1, dir);
  stmt.BindBlob(2, name);
  return Ok(stmt.Run());
}

bool CatalogStore::DeleteDiz(int64_t dir, std::string_view name) {
  SqliteStatement& stmt = Cached(kDeleteDiz, "DELETE FROM dizzes WHERE dir = ?1 AND name = ?2");
  stmt.BindInt(1, dir);
  stmt.BindBlob(2, name);
  return Ok(stmt.Run());
}

bool CatalogStore::AddDiz(int64_t dir, std::string_view name, const DizRow& row) {
  SqliteStatement& stmt = Cached(
      kAddDiz,
      "INSERT OR REPLACE INTO dizzes(dir, name, found, bytes, size, mtime, ctime) "
      "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  stmt.BindInt(1, dir);
  stmt.BindBlob(2, name);
  stmt.BindInt(3, row.found ? 1 : 0);
  stmt.BindBlob(4, row.bytes);
  BindStamp(&stmt, 5, row.stamp);
  return Ok(stmt.Run());
}

// Returns how many ids were gathered, including id itself, or 0 on a fault. The recursive query
// seeds id and then adds every row whose parent is already gathered. The trees row is not touched.
int64_t CatalogStore::DeleteSubtree(int64_t id) {
  // The directories below id, gathered once, then their archives and
  // themselves.
  if (!Ok(db_.Exec("CREATE TEMP TABLE IF NOT EXISTS doomed(id INTEGER PRIMARY KEY);"
                   "DELETE FROM temp.doomed;")))
    return 0;
  SqliteStatement gather = db_.Prepare(
      "WITH RECURSIVE below(id) AS (SELECT ?1 UNION ALL "
      "SELECT d.id FROM dirs d JOIN below b ON d.parent = b.id) "
      "INSERT INTO temp.doomed SELECT id FROM below");
  gather.BindInt(1, id);
  if (!Ok(gather.Run())) return 0;
  SqliteStatement counted = db_.Prepare("SELECT COUNT(*) FROM temp.doomed");
  if (!Ok(counted.Step() == StepResult::kRow)) return 0;
  const int64_t count = counted.ColumnInt(0);
  // Segment counts are taken down before the rows go, because the select reads their seg column.
  if (!ForgetSegmentDirectories(
          "SELECT seg, COUNT(*) FROM dirs WHERE id IN (SELECT id FROM temp.doomed) "
          "AND seg IS NOT NULL GROUP BY seg",
          0))
    return 0;
  if (!Ok(db_.Exec("DELETE FROM archives WHERE dir IN (SELECT id FROM temp.doomed);"
                   "DELETE FROM dizzes WHERE dir IN (SELECT id FROM temp.doomed);"
                   "DELETE FROM dirs WHERE id IN (SELECT id FROM temp.doomed);"
                   "DELETE FROM temp.doomed;")))
    return 0;
  return count;
}

bool CatalogStore::DeleteTree(int64_t tree) {
  // The segments are left first, while the dirs rows still hold their seg. Archives and DIZ rows
  // go before dirs because their deletes find the directories through dirs.
  if (!ForgetSegmentDirectories(
          "SELECT seg, COUNT(*) FROM dirs WHERE tree = ?1 AND seg IS NOT NULL GROUP BY seg",
          tree))
    return false;
  SqliteStatement archives = db_.Prepare(
      "DELETE FROM archives WHERE dir IN (SELECT id FROM dirs WHERE tree = ?1)");
  archives.BindInt(1, tree);
  SqliteStatement dizzes = db_.Prepare(
      "DELETE FROM dizzes WHERE dir IN (SELECT id FROM dirs WHERE tree = ?1)");
  dizzes.BindInt(1, tree);
  SqliteStatement dirs = db_.Prepare("DELETE FROM dirs WHERE tree = ?1");
  dirs.BindInt(1, tree);
  SqliteStatement trees = db_.Prepare("DELETE FROM trees WHERE id = ?1");
  trees.BindInt(1, tree);
  return Ok(archives.Run()) && Ok(dizzes.Run()) && Ok(dirs.Run()) && Ok(trees.Run());
}

bool CatalogStore::SetTreeFixed(int64_t tree, bool fixed) {
  SqliteStatement stmt = db_.Prepare("UPDATE trees SET fixed = ?2 WHERE id = ?1");
  stmt.BindInt(1, tree);
  stmt.BindInt(2, fixed ? 1 : 0);
  return Ok(stmt.Run());
}

// key binds ?1 of select_sql, which must return segment and count pairs. An older layout has no
// segments, so nothing is counted.
bool CatalogStore::ForgetSegmentDirectories(const char* select_sql, int64_t key) {
  // An older layout, not yet upgraded, has no segments.
  if (!HasIndex()) return true;
  std::vector<std::pair<int64_t, int64_t>> counts;
  SqliteStatement select = db_.Prepare(select_sql);
  select.BindInt(1, key);
  for (;;) {
    const StepResult step = select.Step();
    if (step == StepResult::kDone) break;
    if (!Ok(step == StepResult::kRow)) return false;
    counts.emplace_back(select.ColumnInt(0), select.ColumnInt(1));
  }
  return LeaveSegments(counts);
}

// Each segment loses count live directories. A segment left at 0 or below loses its gram lists and
// its row. For example, live 3 with count 3 drops the segment. A segment whose row is already gone
// is skipped.
bool CatalogStore::LeaveSegments(const std::vector<std::pair<int64_t, int64_t>>& counts) {
  SqliteStatement live = db_.Prepare("UPDATE segments SET live = live - ?2 WHERE id = ?1");
  SqliteStatement dead = db_.Prepare("SELECT live FROM segments WHERE id = ?1");
  SqliteStatement grams = db_.Prepare("DELETE FROM grams WHERE seg = ?1");
  SqliteStatement segment = db_.Prepare("DELETE FROM segments WHERE id = ?1");
  for (const auto& [seg, count] : counts) {
    live.Reset();
    live.BindInt(1, seg);
    live.BindInt(2, count);
    if (!Ok(live.Run())) return false;
    dead.Reset();
    dead.BindInt(1, seg);
    if (dead.Step() != StepResult::kRow || dead.ColumnInt(0) > 0) continue;
    grams.Reset();
    grams.BindInt(1, seg);
    segment.Reset();
    segment.BindInt(1, seg);
    if (!Ok(grams.Run()) || !Ok(segment.Run())) return false;
  }
  return true;
}

// The new segment starts at live 0; its row id becomes segment_, which AddDirectory and
// UpdateDirectory stamp on rows until EndSegment.
bool CatalogStore::BeginSegment() {
  moved_.clear();
  SqliteStatement stmt = db_.Prepare("INSERT INTO segments(live) VALUES(0)");
  if (!Ok(stmt.Run())) return false;
  segment_ = db_.LastInsertId();
  return true;
}

// Fails if no segment is open. segment_ is cleared even when writing the gram lists fails, so
// later adds do not stamp a segment that was never finished.
bool CatalogStore::EndSegment(const GramPostings& postings, int64_t count) {
  if (segment_ == 0) return Ok(false);
  SqliteStatement insert = db_.Prepare("INSERT INTO grams(gram, seg, dirs) VALUES(?1, ?2, ?3)");
  const bool written = postings.ForEach([&](Gram gram, std::string_view blob) {
    insert.Reset();
    insert.BindInt(1, int64_t(gram));
    insert.BindInt(2, segment_);
    insert.BindBlob(3, blob);
    return insert.Run();
  });
  const int64_t segment = segment_;
  segment_ = 0;
  if (!Ok(written)) return false;
  // The segments the updated directories left may be left with none.
  std::vector<std::pair<int64_t, int64_t>> moved;
  // moved_ is taken empty before use, so a failure here does not leave counts for a later
  // EndSegment to apply again.
  moved.swap(moved_);
  if (!LeaveSegments(moved)) return false;
  // A recording that changed nothing leaves no segment behind.
  SqliteStatement live = db_.Prepare(
      count > 0 ? "UPDATE segments SET live = ?2 WHERE id = ?1"
                : "DELETE FROM segments WHERE id = ?1");
  live.BindInt(1, segment);
  if (count > 0) live.BindInt(2, count);
  return Ok(live.Run());
}

// Appends to ids without clearing it, one decoded list per segment that holds the gram. The same
// id can come more than once, and ids of directories since rewritten or gone can appear.
bool CatalogStore::LoadPostings(Gram gram, std::vector<int64_t>* ids) {
  SqliteStatement& stmt = Cached(kLoadPostings, "SELECT dirs FROM grams WHERE gram = ?1");
  stmt.BindInt(1, int64_t(gram));
  for (;;) {
    const StepResult step = stmt.Step();
    if (step == StepResult::kDone) return true;
    if (step == StepResult::kError || !DecodePostings(stmt.ColumnBlob(0), ids)) {
      failed_ = true;
      return false;
    }
  }
}

// Appends the ids of directories whose noisy bits meet mask. The noisy != 0 term matches the
// partial index dirs_noisy, so the query can use it.
bool CatalogStore::NoisyDirectories(int mask, std::vector<int64_t>* ids) {
  // Read from the index alone: a collection may have many directories
  // noisy for one archive kind only.
  SqliteStatement stmt =
      db_.Prepare("SELECT id FROM dirs WHERE noisy != 0 AND (noisy & ?1) != 0");
  stmt.BindInt(1, mask);
  for (;;) {
    const StepResult step = stmt.Step();
    if (step == StepResult::kDone) return true;
    if (step == StepResult::kError) {
      failed_ = true;
      return false;
    }
    ids->push_back(stmt.ColumnInt(0));
  }
}

// Returns false for a top directory (NULL parent) or a missing id; only a step fault sets failed_.
bool CatalogStore::ParentOf(int64_t id, int64_t* parent) {
  SqliteStatement& stmt = Cached(kParentOf, "SELECT parent FROM dirs WHERE id = ?1");
  stmt.BindInt(1, id);
  const StepResult step = stmt.Step();
  if (step == StepResult::kError) failed_ = true;
  if (step != StepResult::kRow || stmt.ColumnIsNull(0)) return false;
  *parent = stmt.ColumnInt(0);
  return true;
}

}  // namespace kestra
