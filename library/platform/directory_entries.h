// The entries of a directory open on a descriptor, read in directory order
// as names and types, with as few system calls as the system allows.
#ifndef KESTRA_LIBRARY_PLATFORM_DIRECTORY_ENTRIES_H_
#define KESTRA_LIBRARY_PLATFORM_DIRECTORY_ENTRIES_H_

#include <dirent.h>
#include <string.h>

#include <bit>
#include <cstdint>
#include <cstring>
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
  /// system does not say); false at the end or on a failure. The name ends
  /// in a zero byte, as the directory gives it. Inline where the entry is
  /// in the batch read last: a walk takes every entry of every directory
  /// through it.
  bool Next(std::string_view* name, unsigned char* type) {
#if defined(__linux__)
    if (next_ < filled_) return TakeRecord(name, type);
#endif
    return NextBatch(name, type);
  }

  /// The errno of the failure that ended the reading, 0 at a clean end.
  int error() const { return error_; }

 private:
  int fd_;
  int error_ = 0;
  // Reads batches until one gives an entry, then takes it as Next does.
  bool NextBatch(std::string_view* name, unsigned char* type);

#if defined(__linux__)
  // Takes the entry at next_, which lies before filled_.
  bool TakeRecord(std::string_view* name, unsigned char* type) {
    // The kernel's record: inode (8 bytes), offset (8), record length
    // (2), type (1), then the name ended by a zero byte.
    const char* record = buffer_.get() + next_;
    unsigned short length;
    std::memcpy(&length, record + 16, sizeof length);
    if (length < 20 || length > static_cast<unsigned long>(filled_ - next_))
      return BadRecord();
    next_ += length;
    *type = static_cast<unsigned char>(record[18]);
    *name = std::string_view(record + 19, NameLength(record, length));
    return true;
  }
  // Ends the reading at a record that does not fit its batch.
  bool BadRecord();

  // The length of the name in a record of length bytes (at least 20). A
  // record is padded to a multiple of 8 bytes, so the zero byte that ends
  // its name lies in its last 8 bytes: it is the first zero byte there
  // that follows the name's start (what the padding holds after it does
  // not matter).
  static size_t NameLength(const char* record, size_t length) {
    constexpr size_t kNameAt = 19;
    if constexpr (std::endian::native == std::endian::little) {
      const size_t last = length - 8;
      uint64_t word;
      std::memcpy(&word, record + last, sizeof word);
      // The bytes before the name's start count as not zero.
      if (last < kNameAt) word |= (uint64_t(1) << (8 * (kNameAt - last))) - 1;
      const uint64_t zeros = (word - 0x0101010101010101) & ~word & 0x8080808080808080;
      if (zeros != 0) return last + size_t(std::countr_zero(zeros) / 8) - kNameAt;
    }
    return strnlen(record + kNameAt, length - kNameAt);
  }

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
