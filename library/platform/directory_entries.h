// The entries of a directory open on a descriptor, read in directory order
// as names and types, with as few system calls as the system allows.
#ifndef KESTRA_LIBRARY_PLATFORM_DIRECTORY_ENTRIES_H_
#define KESTRA_LIBRARY_PLATFORM_DIRECTORY_ENTRIES_H_

#include <dirent.h>

#include <memory>
#include <string_view>

namespace kestra {

/// Reads the entries of the directory open on a descriptor, from its start.
/// The descriptor stays the caller's: it is neither closed nor duplicated,
/// so one stream reads a directory at a time. "." and ".." come as the
/// directory gives them.
class DirectoryEntries {
 public:
  /// fd: an open directory. rewind: it was read before, so its reading
  /// position goes back to the start first.
  DirectoryEntries(int fd, bool rewind);
  ~DirectoryEntries();
  DirectoryEntries(const DirectoryEntries&) = delete;
  DirectoryEntries& operator=(const DirectoryEntries&) = delete;

  /// The next entry's name and type (a DT_ value, DT_UNKNOWN when the file
  /// system does not say); false at the end or on a failure.
  bool Next(std::string_view* name, unsigned char* type);

  /// The errno of the failure that ended the reading, 0 at a clean end.
  int error() const { return error_; }

 private:
  int fd_;
  int error_ = 0;
#if defined(__linux__)
  // Bytes of the last batch of entries the kernel gave, and the place of
  // the next entry in them.
  std::unique_ptr<char[]> buffer_;
  long filled_ = 0;
  long next_ = 0;
  bool ended_ = false;
#else
  DIR* stream_ = nullptr;
#endif
};

}  // namespace kestra

#endif  // KESTRA_LIBRARY_PLATFORM_DIRECTORY_ENTRIES_H_
