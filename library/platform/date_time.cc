#include "library/platform/date_time.h"

namespace kestra {

namespace {

// The first and last moments a packed date-time can hold.
constexpr uint32_t kFirstPacked = (0u << 25) | (1u << 21) | (1u << 16);
constexpr uint32_t kLastPacked = (127u << 25) | (12u << 21) | (31u << 16) |
                                 (23u << 11) | (59u << 5) | 29u;

}  // namespace

uint32_t PackDateTime(const DateTime& dt) {
  if (dt.Year < 1980) return kFirstPacked;
  if (dt.Year > 2107) return kLastPacked;
  // Each field is cut to its bits so that a value out of range can never
  // spill into its neighbour.
  return (static_cast<uint32_t>(dt.Year - 1980) << 25) |
         (static_cast<uint32_t>(dt.Month & 0x0F) << 21) |
         (static_cast<uint32_t>(dt.Day & 0x1F) << 16) |
         (static_cast<uint32_t>(dt.Hour & 0x1F) << 11) |
         (static_cast<uint32_t>(dt.Min & 0x3F) << 5) |
         static_cast<uint32_t>((dt.Sec / 2) & 0x1F);
}

uint32_t PackUnixTime(time_t t) {
  struct tm tm;
  if (localtime_r(&t, &tm) == nullptr)
    return t < 0 ? kFirstPacked : kLastPacked;
  const long year = static_cast<long>(tm.tm_year) + 1900;
  if (year < 1980) return kFirstPacked;
  if (year > 2107) return kLastPacked;
  DateTime dt;
  dt.Year = static_cast<uint16_t>(year);
  dt.Month = static_cast<uint16_t>(tm.tm_mon + 1);
  dt.Day = static_cast<uint16_t>(tm.tm_mday);
  dt.Hour = static_cast<uint16_t>(tm.tm_hour);
  dt.Min = static_cast<uint16_t>(tm.tm_min);
  // A leap second (60) counts as 59 so that the field stays in range.
  dt.Sec = static_cast<uint16_t>(tm.tm_sec > 59 ? 59 : tm.tm_sec);
  return PackDateTime(dt);
}

}  // namespace kestra
