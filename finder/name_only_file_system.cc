#include "finder/name_only_file_system.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "library/platform/attributes.h"
#include "library/platform/date_time.h"

namespace kestra {

namespace {

// The mode that stands for an entry whose status was not read: its type,
// and write permission so that it shows no read-only bit.
constexpr mode_t kDirMode = S_IFDIR | 0755;
constexpr mode_t kFileMode = S_IFREG | 0644;

bool IsDotName(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

}  // namespace

int NameOnlyFileSystem::ListDirectory(const std::string& dir,
                                      std::vector<FindRecord>* entries) {
  entries->clear();
  const int fd = open(dir.empty() ? "." : dir.c_str(),
                      O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return DosErrorFromErrno(errno);
  DIR* stream = fdopendir(fd);
  if (stream == nullptr) {
    const int err = errno;
    close(fd);
    return DosErrorFromErrno(err);
  }

  struct stat here;
  if (!root_known_) {
    struct stat root;
    if (stat("/", &root) == 0) {
      root_known_ = true;
      root_device_ = uint64_t(root.st_dev);
      root_inode_ = uint64_t(root.st_ino);
    }
  }
  const bool is_root = root_known_ && fstat(fd, &here) == 0 &&
                       uint64_t(here.st_dev) == root_device_ &&
                       uint64_t(here.st_ino) == root_inode_;
  if (!is_root) {
    for (const char* dot : {".", ".."}) {
      FindRecord& record = entries->emplace_back();
      record.Name = dot;
      record.Attr = AttributesFromMode(kDirMode, dot);
    }
  }

  int code = kDosOk;
  for (;;) {
    errno = 0;
    const struct dirent* ent = readdir(stream);
    if (ent == nullptr) {
      if (errno != 0) {
        code = DosErrorFromErrno(errno);
        entries->clear();
      }
      break;
    }
    const char* name = ent->d_name;
    if (IsDotName(name)) continue;
    FindRecord record;
    record.Name.assign(name);
    if (ent->d_type == DT_DIR || ent->d_type == DT_REG) {
      record.Attr = AttributesFromMode(ent->d_type == DT_DIR ? kDirMode : kFileMode,
                                       record.Name);
    } else {
      // A link or an entry of unknown type: what it is decides whether it
      // is a directory, so its status is read, following links.
      struct stat st;
      if (fstatat(fd, name, &st, 0) != 0) continue;
      record.Attr = AttributesFromMode(st.st_mode, record.Name);
      record.Time = PackUnixTime(st.st_mtime);
      record.Size = S_ISDIR(st.st_mode) ? 0 : static_cast<int64_t>(st.st_size);
    }
    entries->push_back(std::move(record));
  }
  closedir(stream);
  return code;
}

bool NameOnlyFileSystem::IsRealDirectory(const std::string& path) {
  last_path_.clear();
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  // Not a link, so the status of the path itself is that of the directory.
  last_path_ = path;
  last_device_ = uint64_t(st.st_dev);
  return true;
}

int NameOnlyFileSystem::DeviceOf(const std::string& path, uint64_t* device) {
  if (!last_path_.empty() && path == last_path_) {
    last_path_.clear();
    *device = last_device_;
    return kDosOk;
  }
  return RealFileSystem::DeviceOf(path, device);
}

}  // namespace kestra
