// Packing and unpacking of the DOS date-time: the date in the high 16 bits
// (year - 1980 in bits 9-15, month in 5-8, day in 0-4), the time in the low
// 16 bits (hour in 11-15, minute in 5-10, seconds / 2 in 0-4).
#ifndef KESTRA_LIBRARY_PLATFORM_DATE_TIME_H_
#define KESTRA_LIBRARY_PLATFORM_DATE_TIME_H_

#include <cstdint>
#include <ctime>

#include "library/platform/dos_types.h"

namespace kestra {

/// Unpacks a packed date-time. Fields are taken as the bits hold them, so a
/// zeroed value gives month 0 and day 0.
inline DateTime UnpackDateTime(uint32_t packed) {
  DateTime dt;
  dt.Year = static_cast<uint16_t>(1980 + ((packed >> 25) & 0x7F));
  dt.Month = static_cast<uint16_t>((packed >> 21) & 0x0F);
  dt.Day = static_cast<uint16_t>((packed >> 16) & 0x1F);
  dt.Hour = static_cast<uint16_t>((packed >> 11) & 0x1F);
  dt.Min = static_cast<uint16_t>((packed >> 5) & 0x3F);
  dt.Sec = static_cast<uint16_t>((packed & 0x1F) * 2);
  return dt;
}

/// Packs a date-time. Years outside 1980-2107 are clamped to the first or
/// last representable moment; seconds are rounded down to even.
uint32_t PackDateTime(const DateTime& dt);

/// Converts a POSIX time to a packed date-time in local time. Years before
/// 1980 become 1 January 1980 00:00:00, years after 2107 become
/// 31 December 2107 23:59:58.
uint32_t PackUnixTime(time_t t);

}  // namespace kestra

#endif  // KESTRA_LIBRARY_PLATFORM_DATE_TIME_H_
