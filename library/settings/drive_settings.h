// The drive letters of a run: the mount table of the process and the
// letters the [drives] section of the settings assigns.
#ifndef KESTRA_LIBRARY_DRIVE_SETTINGS_H_
#define KESTRA_LIBRARY_DRIVE_SETTINGS_H_

#include <string>
#include <utility>
#include <vector>

#include "library/platform/drives.h"

namespace kestra {

class FileSystem;
class SettingsStore;

/// The drive letters a [drives] section configures: each key of one letter
/// (either case, given back in upper case) with its directory, case kept,
/// in the order written. Other keys and empty directories are passed over.
std::vector<std::pair<char, std::string>> ConfiguredDrives(
    const SettingsStore& settings);

/// Builds drives from the mount table at mount_table, read through fs, and
/// the letters of the [drives] section of settings ("d=/mnt/data").
void BuildDriveTable(FileSystem* fs, const SettingsStore& settings,
                     DriveTable* drives,
                     const std::string& mount_table = kMountTablePath);

}  // namespace kestra

#endif  // KESTRA_LIBRARY_DRIVE_SETTINGS_H_
