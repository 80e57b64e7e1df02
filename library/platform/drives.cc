#include "library/platform/drives.h"

#include <algorithm>
#include <map>

#include "library/platform/paths.h"

namespace kestra {

namespace {

bool IsOctal(char c) { return c >= '0' && c <= '7'; }

// Undoes the "\ooo" escapes of a mount table field. Returns false when the
// field holds an escaped NUL, which no path can contain.
bool Unescape(std::string_view field, std::string* out) {
  out->clear();
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && IsOctal(field[i + 1]) &&
        IsOctal(field[i + 2]) && IsOctal(field[i + 3])) {
      const int value = (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                        (field[i + 3] - '0');
      if (value == 0 || value > 255) return false;
      out->push_back(static_cast<char>(value));
      i += 3;
    } else {
      out->push_back(field[i]);
    }
  }
  return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

bool IsOneOf(std::string_view type, std::initializer_list<std::string_view> list) {
  return std::find(list.begin(), list.end(), type) != list.end();
}

// A root or configured directory with exactly one trailing "/".
std::string AsRoot(std::string_view dir) {
  std::string root(WithoutTrailingSlash(dir));
  root.push_back('/');
  return root;
}

// Tells whether root (ending in "/") holds path.
bool RootHolds(const std::string& root, std::string_view path) {
  if (path.size() >= root.size()) return path.compare(0, root.size(), root) == 0;
  return path.size() + 1 == root.size() && root.compare(0, path.size(), path) == 0;
}

// The whole-disk name of a partition ("sda1" -> "sda", "nvme0n1p2" ->
// "nvme0n1", "mmcblk0p1" -> "mmcblk0"); empty when name has no number.
std::string ParentDeviceName(const std::string& name) {
  size_t end = name.size();
  while (end > 0 && name[end - 1] >= '0' && name[end - 1] <= '9') --end;
  if (end == name.size() || end == 0) return std::string();
  if (end >= 2 && name[end - 1] == 'p' && name[end - 2] >= '0' && name[end - 2] <= '9')
    --end;
  return name.substr(0, end);
}

// Tells whether the kernel calls the block device name removable.
// Unknown devices (device-mapper names, links under /dev/disk) count as
// not removable.
bool IsRemovableDevice(FileSystem* fs, const std::string& name) {
  std::string flag;
  for (const std::string& candidate : {name, ParentDeviceName(name)}) {
    if (candidate.empty()) continue;
    if (fs->ReadFile("/sys/class/block/" + candidate + "/removable", &flag) == kDosOk)
      return !flag.empty() && flag[0] == '1';
  }
  return false;
}

// Tells whether a mount is a local, non-removable block device.
bool IsFixedMount(FileSystem* fs, const MountEntry& mount) {
  if (mount.Point == "/") return true;
  if (IsNetworkFileSystem(mount.Type)) return false;
  if (mount.Source.compare(0, 5, "/dev/") != 0) return false;
  const std::string name = mount.Source.substr(mount.Source.rfind('/') + 1);
  if (name.empty() || name == "." || name == "..") return false;
  return !IsRemovableDevice(fs, name);
}

}  // namespace

std::vector<MountEntry> ParseMountTable(std::string_view text) {
  std::vector<MountEntry> mounts;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;

    std::string_view fields[3];
    size_t count = 0, i = 0;
    while (count < 3) {
      while (i < line.size() && IsBlank(line[i])) ++i;
      if (i >= line.size()) break;
      const size_t field_start = i;
      while (i < line.size() && !IsBlank(line[i])) ++i;
      fields[count++] = line.substr(field_start, i - field_start);
    }
    if (count < 3 || fields[0][0] == '#') continue;
    MountEntry mount;
    std::string point;
    if (!Unescape(fields[0], &mount.Source) || !Unescape(fields[1], &point) ||
        !Unescape(fields[2], &mount.Type))
      continue;
    if (point.empty() || point[0] != '/') continue;
    mount.Point = NormalizePath("/", point);
    mounts.push_back(std::move(mount));
  }
  return mounts;
}

bool IsPseudoFileSystem(std::string_view type) {
  return IsOneOf(type, {"proc", "sysfs", "devtmpfs", "devpts", "devfs", "cgroup",
                        "cgroup2", "cpuset", "tmpfs", "ramfs", "securityfs",
                        "debugfs", "tracefs", "pstore", "bpf", "mqueue",
                        "hugetlbfs", "configfs", "fusectl", "autofs",
                        "binfmt_misc", "efivarfs", "nsfs", "rpc_pipefs", "nfsd",
                        "overlay", "aufs", "squashfs", "selinuxfs", "smackfs",
                        "apparmorfs", "rootfs", "fdescfs", "procfs", "linprocfs",
                        "linsysfs", "xenfs", "fuse.lxcfs", "fuse.gvfsd-fuse",
                        "fuse.portal", "fuse.snapfuse"});
}

bool IsNetworkFileSystem(std::string_view type) {
  return IsOneOf(type, {"nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "9p",
                        "afs", "ceph", "glusterfs", "fuse.glusterfs", "fuse.sshfs",
                        "sshfs", "davfs", "fuse.davfs2", "fuse.rclone",
                        "fuse.s3fs", "lustre", "coda", "virtiofs"});
}

void DriveTable::Build(FileSystem* fs, const std::string& mount_table_path,
                       const std::vector<std::pair<char, std::string>>& configured) {
  std::string text;
  if (fs->ReadFile(mount_table_path, &text) != kDosOk) text.clear();
  BuildFromMounts(fs, ParseMountTable(text), configured);
}

void DriveTable::BuildFromMounts(
    FileSystem* fs, const std::vector<MountEntry>& mounts,
    const std::vector<std::pair<char, std::string>>& configured) {
  drives_.clear();
  bool used[26] = {};

  // A mount point listed twice is what was mounted over it last.
  std::map<std::string, size_t> last_at_point;
  for (size_t i = 0; i < mounts.size(); ++i) last_at_point[mounts[i].Point] = i;
  auto is_current = [&](size_t i) { return last_at_point[mounts[i].Point] == i; };

  // Configured letters first; a letter named twice keeps its first
  // directory. A relative directory is taken from the current one.
  std::string base = fs->CurrentDirectory();
  if (base.empty()) base = "/";
  for (const auto& [given, dir] : configured) {
    const char letter = (given >= 'a' && given <= 'z') ? static_cast<char>(given - 32) : given;
    if (letter < 'A' || letter > 'Z' || used[letter - 'A'] || dir.empty()) continue;
    used[letter - 'A'] = true;
    Drive drive;
    drive.Letter = letter;
    drive.Root = AsRoot(NormalizePath(base, dir));
    // The drive is as fixed as the mount that holds its directory.
    size_t holder_length = 0;
    drive.Fixed = true;
    for (size_t i = 0; i < mounts.size(); ++i) {
      const std::string point_root = AsRoot(mounts[i].Point);
      if (!is_current(i) || point_root.size() <= holder_length ||
          !RootHolds(point_root, drive.Root))
        continue;
      holder_length = point_root.size();
      drive.Fixed = IsFixedMount(fs, mounts[i]);
    }
    drive.CurrentDir = drive.Root;
    drives_.push_back(std::move(drive));
  }

  auto configured_root = [this](const std::string& root) {
    for (const Drive& d : drives_)
      if (d.Root == root) return true;
    return false;
  };
  char next = 'C';
  auto take_letter = [&]() -> char {
    while (next <= 'Z' && used[next - 'A']) ++next;
    if (next > 'Z') return 0;
    used[next - 'A'] = true;
    return next++;
  };
  auto add_automatic = [&](const std::string& root, bool fixed) {
    if (configured_root(root)) return;
    const char letter = take_letter();
    if (letter == 0) return;
    Drive drive;
    drive.Letter = letter;
    drive.Root = root;
    drive.Fixed = fixed;
    drive.CurrentDir = root;
    drives_.push_back(std::move(drive));
  };

  // "/" always exists, whatever the table says of it.
  add_automatic("/", true);
  for (size_t i = 0; i < mounts.size(); ++i) {
    const MountEntry& mount = mounts[i];
    if (mount.Point == "/" || !is_current(i) || IsPseudoFileSystem(mount.Type))
      continue;
    // A file can be mounted over a file (containers do so for
    // /etc/hosts); such a mount is no drive. Network mounts are not asked,
    // since a server that does not answer would stall the start.
    if (!IsNetworkFileSystem(mount.Type)) {
      FindRecord record;
      if (fs->Stat(mount.Point, &record) == kDosOk && !(record.Attr & kAttrDirectory))
        continue;
    }
    add_automatic(AsRoot(mount.Point), IsFixedMount(fs, mount));
  }

  std::sort(drives_.begin(), drives_.end(),
            [](const Drive& a, const Drive& b) { return a.Letter < b.Letter; });
}

Drive* DriveTable::Find(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 32);
  for (Drive& drive : drives_)
    if (drive.Letter == letter) return &drive;
  return nullptr;
}

const Drive* DriveTable::Find(char letter) const {
  return const_cast<DriveTable*>(this)->Find(letter);
}

const Drive* DriveTable::DriveOfPath(std::string_view path) const {
  if (drives_.empty()) return nullptr;
  const Drive* best = nullptr;
  for (const Drive& drive : drives_) {
    if (RootHolds(drive.Root, path) &&
        (best == nullptr || drive.Root.size() > best->Root.size()))
      best = &drive;
  }
  if (best) return best;
  // A path that no root holds (a relative one) belongs to the drive of "/"
  // when there is one.
  for (const Drive& drive : drives_)
    if (drive.Root == "/") return &drive;
  return &drives_.front();
}

char DriveTable::LastLetter() const {
  char last = 'C';
  for (const Drive& drive : drives_) last = std::max(last, drive.Letter);
  return last;
}

void DriveTable::RememberCurrentDirectory(const std::string& dir) {
  const Drive* drive = DriveOfPath(dir);
  if (drive == nullptr) return;
  drives_[static_cast<size_t>(drive - drives_.data())].CurrentDir = AsRoot(dir);
}

std::string DriveTable::Summary() const {
  std::string summary;
  for (const Drive& drive : drives_) {
    if (!summary.empty()) summary.push_back(' ');
    summary.push_back(drive.Letter);
    summary.push_back('=');
    summary.append(DisplayDirectory(drive.Root));
  }
  return summary;
}

}  // namespace kestra
