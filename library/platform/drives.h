// The drive table: drive letters mapped to mounted file systems, with one
// remembered current directory per drive.
#ifndef KESTRA_LIBRARY_PLATFORM_DRIVES_H_
#define KESTRA_LIBRARY_PLATFORM_DRIVES_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "library/platform/file_system.h"

namespace kestra {

/// The mount table of the process: where the drive letters come from.
inline constexpr char kMountTablePath[] = "/proc/self/mounts";

/// One line of a mount table: what is mounted where, of which type.
struct MountEntry {
  std::string Source;  ///< device or source ("/dev/sda1", "server:/export")
  std::string Point;   ///< mount point, absolute
  std::string Type;    ///< file system type ("ext4", "nfs", "proc", ...)
};

/// Parses a mount table in the /proc/self/mounts layout: one mount a line,
/// blank-separated fields, with "\040"-style octal escapes in the fields.
/// Lines with fewer than three fields, a mount point that is not absolute
/// or an escape that is no byte (\000, above \377) are passed over.
std::vector<MountEntry> ParseMountTable(std::string_view text);

/// Tells whether a file system type is a pseudo file system that never
/// becomes a drive (proc, sysfs, devtmpfs, devpts, cgroup, tmpfs, ...).
bool IsPseudoFileSystem(std::string_view type);

/// Tells whether a file system type is a network file system.
bool IsNetworkFileSystem(std::string_view type);

/// One drive: a letter, its root directory and what it is.
struct Drive {
  char Letter = 0;           ///< 'A'..'Z'
  std::string Root;          ///< mount point or configured directory, ends in "/"
  bool Fixed = false;        ///< "/" or a local, non-removable block device
  std::string CurrentDir;    ///< remembered current directory, ends in "/"
};

/// The drive letters in use. C: is "/", D:, E:, ... the other real mounted
/// file systems in mount-table order; letters configured in the [drives]
/// section win over automatic ones. A: and B: are never automatic.
///
/// A mount point listed twice is taken as its last entry (what was mounted
/// over it last), at that entry's place in the order. A configured letter
/// named twice keeps its first directory; a mount point that is already a
/// configured directory gets no second letter. A mount of a file over a
/// file (as containers mount /etc/hosts) is no drive.
class DriveTable {
 public:
  /// Builds the table from a mount table file (normally /proc/self/mounts)
  /// read through fs, and the configured letters (letter, directory).
  /// Removable devices are told by fs reads of
  /// /sys/class/block/NAME/removable. A mount table that cannot be read
  /// gives a table with C: as "/" and the configured letters only.
  void Build(FileSystem* fs, const std::string& mount_table_path,
             const std::vector<std::pair<char, std::string>>& configured);

  /// Builds the table from mount entries already parsed.
  void BuildFromMounts(FileSystem* fs, const std::vector<MountEntry>& mounts,
                       const std::vector<std::pair<char, std::string>>& configured);

  /// The drive of a letter (either case), or nullptr when none: such a
  /// letter behaves like a drive that is not ready.
  Drive* Find(char letter);
  const Drive* Find(char letter) const;

  /// The drive of a path: the one whose root is the longest prefix of it.
  /// nullptr only when the table is empty.
  const Drive* DriveOfPath(std::string_view path) const;

  /// The last letter in use ('C' at least when "/" is known).
  char LastLetter() const;

  /// Remembers dir as the current directory of the drive of dir.
  void RememberCurrentDirectory(const std::string& dir);

  /// The drives in letter order.
  const std::vector<Drive>& drives() const { return drives_; }

  /// The letters and roots as "C=/ D=/home", for the drive prompt.
  std::string Summary() const;

 private:
  std::vector<Drive> drives_;
};

}  // namespace kestra

#endif  // KESTRA_LIBRARY_PLATFORM_DRIVES_H_
