// Basic DOS-era types shared by the whole suite: attribute bits, find
// codes, the directory entry handed over by a directory search, and the
// unpacked date and time.
#ifndef KESTRA_LIBRARY_PLATFORM_DOS_TYPES_H_
#define KESTRA_LIBRARY_PLATFORM_DOS_TYPES_H_

#include <cstdint>
#include <string>

namespace kestra {

/// Attribute bits of a directory entry, as DOS kept them.
enum : uint8_t {
  kAttrReadOnly = 0x01,
  kAttrHidden = 0x02,
  kAttrSystem = 0x04,
  kAttrVolume = 0x08,
  kAttrDirectory = 0x10,
  kAttrArchive = 0x20,
};

/// Result codes of the platform's file operations (DOS error numbers).
enum : int {
  kDosOk = 0,
  kDosFileNotFound = 2,
  kDosPathNotFound = 3,
  kDosTooManyOpenFiles = 4,
  kDosAccessDenied = 5,
  kDosOutOfMemory = 8,
  kDosInvalidDrive = 15,
  kDosNotSameDevice = 17,
  kDosNoMoreFiles = 18,
  kDosNotReady = 21,
  kDosGeneralFailure = 31,
};

/// One entry as a directory search hands it over: the attribute byte, the
/// packed DOS date-time, the size in bytes (64-bit; 0 for a directory) and
/// the name as stored on disk (any length, case kept).
struct FindRecord {
  uint8_t Attr = 0;
  uint32_t Time = 0;
  int64_t Size = 0;
  std::string Name;

  bool operator==(const FindRecord&) const = default;
};

/// An unpacked date and time. Year is the full year (1980-2107), Sec is
/// even.
struct DateTime {
  uint16_t Year = 1980;
  uint16_t Month = 1;
  uint16_t Day = 1;
  uint16_t Hour = 0;
  uint16_t Min = 0;
  uint16_t Sec = 0;

  bool operator==(const DateTime&) const = default;
};

}  // namespace kestra

#endif  // KESTRA_LIBRARY_PLATFORM_DOS_TYPES_H_
