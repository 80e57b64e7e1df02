// The catalog's part of a finder run: where the catalog file lies, and
// recording or dropping a tree ("-u", "-u-") with the one line each prints.
#ifndef KESTRA_FINDER_CATALOG_CATALOG_RUN_H_
#define KESTRA_FINDER_CATALOG_CATALOG_RUN_H_

#include <string>

#include "finder/catalog/catalog_store.h"
#include "finder/finder_options.h"

namespace kestra {

class DriveTable;
class Environment;
class FileSystem;
class Output;
class SettingsStore;

/// The catalog file: the setting catalog of [Finder] (its case kept; only
/// from the settings files that may name programs), else
/// $XDG_DATA_HOME/kestra/catalog.db, else ~/.local/share/kestra/catalog.db.
/// Empty when none of them can be had.
std::string CatalogFilePath(const SettingsStore& settings, const Environment& env);

/// The message for a catalog that could not be opened; empty for kOk and
/// kMissing.
std::string CatalogOpenMessage(CatalogOpen result, const std::string& path);

/// Records the tree under dir (absolute) in catalog file path, making the
/// file and its folder when missing; fixed_drive tells whether dir lies on
/// a fixed drive. Prints the summary to out, faults to err. Returns the
/// run's exit status.
int RecordTree(FileSystem* fs, const std::string& path, const std::string& dir,
               const FinderOptions& opts, bool fixed_drive, Output* out, Output* err);

/// Drops what catalog file path holds under dir; prints as RecordTree.
int DropTree(FileSystem* fs, const std::string& path, const std::string& dir,
             const FinderOptions& opts, Output* out, Output* err);

/// Opens catalog file path for a search into store; on a fault writes its
/// message to err and returns false. A missing file opens as an empty
/// catalog.
bool OpenCatalogForSearch(FileSystem* fs, const std::string& path, CatalogStore* store,
                          Output* err);

/// Whether a recorded tree is searched by "-k -x": it was recorded from a
/// fixed drive; for a tree of an older catalog, which did not record
/// that, its root lies on a fixed drive of drives.
bool RecordedOnFixedDrive(const TreeRow& tree, const DriveTable& drives);

/// The message for a start directory no recorded tree holds.
std::string NoRecordedTreeMessage(const std::string& dir);

}  // namespace kestra

#endif  // KESTRA_FINDER_CATALOG_CATALOG_RUN_H_
