/*
 * Reads the [drives] section into letter and directory pairs, and gives them with the mount table
 * to DriveTable::Build.
 */
#include "library/settings/drive_settings.h"

#include "library/settings/settings.h"
#include "library/text/text_helpers.h"

namespace kestra {

std::vector<std::pair<char, std::string>> ConfiguredDrives(
    const SettingsStore& settings) {
  std::vector<std::pair<char, std::string>> drives;
  // Keys are trimmed and must be one letter A-Z after UpCase, so "foo" and "1" are dropped, as is
  // a value that is empty once trimmed.
  for (const auto& [key, value] : settings.SectionEntries("drives")) {
    std::string letter = key;
    Trim(&letter);
    if (letter.size() != 1) continue;
    const char c = UpCase(letter[0]);
    if (c < 'A' || c > 'Z') continue;
    std::string dir = value;
    Trim(&dir);
    if (dir.empty()) continue;
    drives.emplace_back(c, dir);
  }
  return drives;
}

void BuildDriveTable(FileSystem* fs, const SettingsStore& settings,
                     DriveTable* drives, const std::string& mount_table) {
  drives->Build(fs, mount_table, ConfiguredDrives(settings));
}

}  // namespace kestra
