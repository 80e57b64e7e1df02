/*
 * Tests the DOS date-time packing. Unpacking takes raw bits, and packing inverts it for valid
 * values, clamps years and drops odd seconds. Unix times are converted under a time zone set for
 * each test.
 */
#include "library/platform/date_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "testing/scoped_time_zone.h"

namespace kestra {
namespace {

// Takes ints so that out-of-range fields such as month 17 can be passed in; each is cast to
// uint16_t.
DateTime Make(int y, int mo, int d, int h, int mi, int s) {
  DateTime dt;
  dt.Year = static_cast<uint16_t>(y);
  dt.Month = static_cast<uint16_t>(mo);
  dt.Day = static_cast<uint16_t>(d);
  dt.Hour = static_cast<uint16_t>(h);
  dt.Min = static_cast<uint16_t>(mi);
  dt.Sec = static_cast<uint16_t>(s);
  return dt;
}

TEST(DateTime, UnpackTakesEachFieldFromItsBits) {
  // 2024-02-29 13:45:36: date 0x585D, time 0x6DB2.
  EXPECT_EQ(UnpackDateTime(0x585D6DB2u), Make(2024, 2, 29, 13, 45, 36));
  // Zero is no valid date: month and day come out as 0 because unpacking checks no range.
  EXPECT_EQ(UnpackDateTime(0), Make(1980, 0, 0, 0, 0, 0));
  // All bits set: year 1980 + 127, month 15, hour 31, minute 63 and seconds 31 * 2 = 62.
  EXPECT_EQ(UnpackDateTime(0xFFFFFFFFu), Make(2107, 15, 31, 31, 63, 62));
}

TEST(DateTime, PackIsTheInverseOfUnpackForValidValues) {
  const DateTime cases[] = {
      Make(1980, 1, 1, 0, 0, 0),     Make(2107, 12, 31, 23, 59, 58),
      Make(2024, 2, 29, 13, 45, 36), Make(1999, 12, 31, 23, 59, 58),
      Make(2000, 6, 15, 12, 0, 2),
  };
  for (const DateTime& dt : cases) {
    EXPECT_EQ(UnpackDateTime(PackDateTime(dt)), dt) << dt.Year << "-" << dt.Month;
  }
  EXPECT_EQ(PackDateTime(Make(2024, 2, 29, 13, 45, 36)), 0x585D6DB2u);
}

TEST(DateTime, PackClampsYearsAndRoundsSecondsDown) {
  // A 1979 date clamps to the first packed moment, whose time part is 00:00:00.
  EXPECT_EQ(UnpackDateTime(PackDateTime(Make(1979, 12, 31, 23, 59, 59))),
            Make(1980, 1, 1, 0, 0, 0));
  EXPECT_EQ(UnpackDateTime(PackDateTime(Make(2108, 1, 1, 0, 0, 0))),
            Make(2107, 12, 31, 23, 59, 58));
  EXPECT_EQ(UnpackDateTime(PackDateTime(Make(2001, 3, 4, 5, 6, 59))),
            Make(2001, 3, 4, 5, 6, 58));
  // Out-of-range fields never reach their neighbours.
  const DateTime wild = UnpackDateTime(PackDateTime(Make(2001, 17, 33, 40, 70, 90)));
  // Month 17 is masked to 17 & 0x0F = 1 instead of carrying into the year bits, so the year stays
  // 2001.
  EXPECT_EQ(wild.Year, 2001);
  EXPECT_EQ(wild.Month, 1);
}

TEST(DateTime, UnixTimeInUtc) {
  // Under UTC, 315532800 is 1980-01-01 00:00:00, the first packable moment, and one second earlier
  // is 1979, which clamps to it.
  ScopedTimeZone utc("UTC");
  struct Case {
    time_t t;
    DateTime want;
  } cases[] = {
      {315532800, Make(1980, 1, 1, 0, 0, 0)},
      {315532799, Make(1980, 1, 1, 0, 0, 0)},  // 1979 clamps
      {0, Make(1980, 1, 1, 0, 0, 0)},
      {-100000000000LL, Make(1980, 1, 1, 0, 0, 0)},
      {1709214337, Make(2024, 2, 29, 13, 45, 36)},  // 37 s round down
      {946684798, Make(1999, 12, 31, 23, 59, 58)},
      {4354819199LL, Make(2107, 12, 31, 23, 59, 58)},
      {4354819200LL, Make(2107, 12, 31, 23, 59, 58)},  // 2108 clamps
      {100000000000000LL, Make(2107, 12, 31, 23, 59, 58)},
  };
  // -100000000000 and 100000000000000 lie far outside the packable years. Whether localtime_r
  // converts them or fails, each clamps to the end on its own side.
  for (const Case& c : cases) {
    EXPECT_EQ(UnpackDateTime(PackUnixTime(c.t)), c.want) << c.t;
  }
}

TEST(DateTime, UnixTimeUsesLocalTime) {
  ScopedTimeZone plus_three("XST-3");  // three hours east of UTC
  // 1709214337 is 13:45:37 UTC, so here it reads 16:45:37, packed as 16:45:36.
  EXPECT_EQ(UnpackDateTime(PackUnixTime(1709214337)),
            Make(2024, 2, 29, 16, 45, 36));
  // 31 Dec 1979 22:00 UTC is already 1980 in this zone.
  EXPECT_EQ(UnpackDateTime(PackUnixTime(315525600)),
            Make(1980, 1, 1, 1, 0, 0));
}

}  // namespace
}  // namespace kestra
