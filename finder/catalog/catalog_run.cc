#include "finder/catalog/catalog_run.h"

#include "finder/catalog/recorder.h"
#include "finder/output.h"
#include "library/platform/drives.h"
#include "library/platform/environment.h"
#include "library/platform/file_system.h"
#include "library/platform/paths.h"
#include "library/settings/settings.h"

namespace kestra {

namespace {

bool FileExists(FileSystem* fs, const std::string& path) {
  FindRecord record;
  return fs->Stat(path, &record) == kDosOk;
}

// The folder of a file path ("/" for a file at the top).
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string CatalogFilePath(const SettingsStore& settings, const Environment& env) {
  // A settings file that came with a collection (in the current
  // directory, on PATH) does not choose where recordings are written: only
  // the user's own settings files name the catalog, as they name programs.
  const std::string set = settings.GetCommand("finder", "catalog", "");
  if (!set.empty()) return set;
  std::string data = env.Get("XDG_DATA_HOME");
  if (data.empty() || data[0] != '/') {
    const std::string home = env.Get("HOME");
    if (home.empty()) return std::string();
    data = JoinPath(JoinPath(home, ".local"), "share");
  }
  return JoinPath(JoinPath(data, "kestra"), "catalog.db");
}

std::string CatalogOpenMessage(CatalogOpen result, const std::string& path) {
  switch (result) {
    case CatalogOpen::kNotCatalog:
      return "Catalog " + path + " is damaged or not a catalog.";
    case CatalogOpen::kNewer:
      return "Catalog " + path + " was written by a newer version.";
    case CatalogOpen::kCannotMake:
      return "Unable to make catalog " + path;
    case CatalogOpen::kOk:
    case CatalogOpen::kMissing:
      break;
  }
  return std::string();
}

bool RecordedOnFixedDrive(const TreeRow& tree, const DriveTable& drives) {
  if (tree.fixed) return *tree.fixed;
  const Drive* drive = drives.DriveOfPath(tree.root == "/" ? tree.root : tree.root + "/");
  return drive != nullptr && drive->Fixed;
}

std::string NoRecordedTreeMessage(const std::string& dir) {
  return "No recorded tree holds " + TreePath(dir) + ".";
}

namespace {

// Opens path for writing, making its folder first; reports a fault.
bool OpenForWriting(FileSystem* fs, const std::string& path, CatalogStore* store,
                    Output* err) {
  if (path.empty()) {
    err->WriteLine("No catalog file: set catalog in [Finder], or HOME.");
    return false;
  }
  const bool exists = FileExists(fs, path);
  if (!exists) fs->MakeDirectories(FolderOf(path));
  const CatalogOpen opened = store->OpenForRecording(path, exists);
  if (opened == CatalogOpen::kOk) return true;
  err->WriteLine(CatalogOpenMessage(opened, path));
  return false;
}

}  // namespace

int RecordTree(FileSystem* fs, const std::string& path, const std::string& dir,
               const FinderOptions& opts, bool fixed_drive, Output* out, Output* err) {
  CatalogStore store;
  if (!OpenForWriting(fs, path, &store, err)) return 1;
  Recorder recorder(fs, &store, opts);
  recorder.SetFixedDrive(fixed_drive);
  RecordingCounts counts;
  switch (recorder.Record(dir, &counts)) {
    case RecordResult::kRecorded:
      break;
    case RecordResult::kUnreadable:
      err->WriteLine("Unable to read directory " + DisplayDirectory(TreePath(dir)));
      return 1;
    case RecordResult::kCatalogFault:
      err->WriteLine(CatalogOpenMessage(CatalogOpen::kNotCatalog, path));
      return 1;
  }
  out->WriteLine("Recorded " + std::to_string(counts.directories) + " directories, " +
                 std::to_string(counts.files) + " files, " +
                 std::to_string(counts.members) + " archive members in " + path + ".");
  return 0;
}

int DropTree(FileSystem* fs, const std::string& path, const std::string& dir,
             const FinderOptions& opts, Output* out, Output* err) {
  int64_t dropped = 0;
  if (!path.empty() && FileExists(fs, path)) {
    CatalogStore store;
    if (!OpenForWriting(fs, path, &store, err)) return 1;
    Recorder recorder(fs, &store, opts);
    if (!recorder.Drop(dir, &dropped)) {
      err->WriteLine(CatalogOpenMessage(CatalogOpen::kNotCatalog, path));
      return 1;
    }
  }
  out->WriteLine("Dropped " + std::to_string(dropped) + " directories from " + path + ".");
  return 0;
}

bool OpenCatalogForSearch(FileSystem* fs, const std::string& path, CatalogStore* store,
                          Output* err) {
  const CatalogOpen opened =
      store->OpenForSearch(path, !path.empty() && FileExists(fs, path));
  if (opened == CatalogOpen::kOk || opened == CatalogOpen::kMissing) return true;
  err->WriteLine(CatalogOpenMessage(opened, path));
  return false;
}

}  // namespace kestra
