// Feeds arbitrary text to the mount table parser and the drive table.
#include <cstddef>
#include <cstdint>
#include <string>

#include "library/platform/drives.h"
#include "testing/fake_file_system.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::vector<kestra::MountEntry> mounts = kestra::ParseMountTable(text);
  for (const kestra::MountEntry& mount : mounts) {
    if (mount.Point.empty() || mount.Point[0] != '/') __builtin_trap();
  }
  kestra::FakeFileSystem fs;
  kestra::DriveTable table;
  table.BuildFromMounts(&fs, mounts, {{'d', "/x"}});
  if (table.Find('C') == nullptr && table.Find('E') == nullptr) __builtin_trap();
  table.DriveOfPath(text);
  table.Summary();
  return 0;
}
