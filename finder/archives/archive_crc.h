// The header checks of the ARJ and LZH formats: CRC-32 (ARJ basic headers)
// and CRC-16 (LZH level-2 headers), both computed byte by byte as the
// header is read.
#ifndef KESTRA_FINDER_ARCHIVES_ARCHIVE_CRC_H_
#define KESTRA_FINDER_ARCHIVES_ARCHIVE_CRC_H_

#include <cstddef>
#include <cstdint>

namespace kestra {

/// The CRC-32 of ZIP, ARJ and Ethernet (reflected polynomial EDB88320h,
/// starting from all ones, inverted at the end).
class Crc32 {
 public:
  void Add(uint8_t b);
  void Add(const uint8_t* bytes, size_t count);
  uint32_t Value() const { return ~state_; }

 private:
  uint32_t state_ = 0xFFFFFFFF;
};

/// The CRC-16 of LZH archives (reflected polynomial A001h, starting from 0,
/// not inverted).
class Crc16 {
 public:
  void Add(uint8_t b);
  uint16_t Value() const { return state_; }

 private:
  uint16_t state_ = 0;
};

}  // namespace kestra

#endif  // KESTRA_FINDER_ARCHIVES_ARCHIVE_CRC_H_
