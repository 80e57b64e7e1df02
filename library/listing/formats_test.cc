/*
 * Tests Formats and DateTimeTexts: layouts taken from country data or settings text, date and time
 * texts of every layout even for field values no valid stamp has, grouped numbers and counts, and
 * size fields with their unit steps. Most tests build a Formats through FromSettings, which starts
 * from the built-in defaults and then reads a settings text. Table-driven tests stream each case's
 * input after its expectation, so a failure names its row.
 */
#include "library/listing/formats.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "library/settings/settings.h"

namespace kestra {
namespace {

// Sets only the fields FormatDate reads.
DateTime Date(uint16_t year, uint16_t month, uint16_t day) {
  DateTime dt;
  dt.Year = year;
  dt.Month = month;
  dt.Day = day;
  return dt;
}

// Sets only the fields FormatTime reads.
DateTime Time(uint16_t hour, uint16_t min) {
  DateTime dt;
  dt.Hour = hour;
  dt.Min = min;
  return dt;
}

/// Formats started without country information, then given the settings
/// text as KESTRA.INI.
Formats FromSettings(const std::string& text) {
  Formats f;
  // Without country data the layouts start as month-day-year and 12-hour, and the separators as
  // '.', ':' and the apostrophe; ReadFormatSettings then picks both layouts again.
  f.InitFormats(CountryInfo(), false);
  SettingsStore store;
  store.ReadText(text, "KESTRA.INI", nullptr);
  f.ReadFormatSettings(store);
  return f;
}

TEST(InitFormats, LayoutFollowsCountryDateOrder) {
  struct Case {
    bool ok;
    int order;
    const char* date_pattern;
    const char* time_pattern;
  } cases[] = {
      {true, 0, "mm/dd/yy", "hh-mmp"},
      {true, 1, "dd/mm/yy", "hh-mm"},
      {true, 2, "yy/mm/dd", "hh-mm"},
      {true, 7, "dd/mm/yy", "hh-mm"},
      {true, -1, "dd/mm/yy", "hh-mm"},
      // Without country information the built-in separators and the
      // month-day-year and 12-hour layouts are used, whatever the data.
      {false, 1, "mm.dd.yy", "hh:mmp"},
  };
  // Every case offers '/', '-' and ',' as country separators, so a pattern shows whether they were
  // taken; orders 7 and -1 fall to the switch's default like order 1: day-month-year and 24-hour.
  for (const Case& c : cases) {
    CountryInfo country;
    country.DateOrder = c.order;
    country.DateSep = '/';
    country.TimeSep = '-';
    country.ThousandsSep = ',';
    Formats f;
    f.InitFormats(country, c.ok);
    EXPECT_EQ(f.DatePattern(), c.date_pattern) << c.ok << " " << c.order;
    EXPECT_EQ(f.TimePattern(), c.time_pattern) << c.ok << " " << c.order;
    EXPECT_EQ(f.ThousandsSep, c.ok ? ',' : '\'');
  }
}

TEST(InitFormats, FormatsWithCountrySeparators) {
  CountryInfo country;
  country.DateOrder = 1;
  country.DateSep = '/';
  country.TimeSep = 'h';
  Formats f;
  f.InitFormats(country, true);
  // Order 1 is day-month-year: day 5 is blank-padded to " 5", month is zero-padded to 01, and 1995
  // shows modulo 100 as 95.
  EXPECT_EQ(f.FormatDate(Date(1995, 1, 5)), " 5/01/95");
  // 24-hour with 'h' as separator: hour 9 is blank-padded and minute 5 is zero-padded.
  EXPECT_EQ(f.FormatTime(Time(9, 5)), " 9h05");
}

TEST(FormatDate, EveryLayout) {
  struct Case {
    const char* settings;
    const char* pattern;
    const char* jan5_1995;
    const char* dec31_1999;
    const char* mar1_2000;
  } cases[] = {
      {"[dateandtimeformats]\ndateformat=ddmmyy\n", "dd.mm.yy", " 5.01.95",
       "31.12.99", " 1.03.00"},
      {"[dateandtimeformats]\ndateformat=mmddyy\n", "mm.dd.yy", " 1.05.95",
       "12.31.99", " 3.01.00"},
      {"[dateandtimeformats]\ndateformat=yymmdd\n", "yy.mm.dd", "95.01.05",
       "99.12.31", "00.03.01"},
      {"[dateandtimeformats]\ndateformat=yymmdd\ndatesep=-\n", "yy-mm-dd",
       "95-01-05", "99-12-31", "00-03-01"},
      {"[dateandtimeformats]\ndateformat=DDMMYY\ndatesep=/\n", "dd/mm/yy",
       " 5/01/95", "31/12/99", " 1/03/00"},
      // The default and every unknown value give the month-name layout,
      // which has no separators.
      {"", "ddmmmyy", " 5Jan95", "31Dec99", " 1Mar00"},
      {"[dateandtimeformats]\ndatesep=-\n", "ddmmmyy", " 5Jan95", "31Dec99",
       " 1Mar00"},
      {"[dateandtimeformats]\ndateformat=yymmddx\n", "ddmmmyy", " 5Jan95",
       "31Dec99", " 1Mar00"},
  };
  // "yymmddx" is seven characters, all kept by the cut to 7, so it matches no known value and
  // gives the month-name layout, as the empty text does.
  for (const Case& c : cases) {
    Formats f = FromSettings(c.settings);
    EXPECT_EQ(f.DatePattern(), c.pattern) << c.settings;
    // Only the year-first layout zero-pads its first field, so Jan 5 1995 gives "95.01.05" there
    // but " 5.01.95" day-first.
    EXPECT_EQ(f.FormatDate(Date(1995, 1, 5)), c.jan5_1995) << c.settings;
    EXPECT_EQ(f.FormatDate(Date(1999, 12, 31)), c.dec31_1999) << c.settings;
    EXPECT_EQ(f.FormatDate(Date(2000, 3, 1)), c.mar1_2000) << c.settings;
  }
}

TEST(FormatDate, MonthNameOutsideRangeShowsQuestionMarks) {
  Formats f = FromSettings("");
  EXPECT_EQ(f.FormatDate(Date(1980, 0, 0)), " 0???80");
  EXPECT_EQ(f.FormatDate(Date(2107, 13, 31)), "31???07");
  EXPECT_EQ(f.FormatDate(Date(1995, 12, 5)), " 5Dec95");
}

// Field values no valid date has (a zeroed or corrupt entry, a careless
// caller) still give a text exactly as wide as the pattern.
TEST(FormatDate, AnyFieldValuesKeepThePatternWidth) {
  const char* layouts[] = {"ddmmyy", "mmddyy", "yymmdd", "ddmmmyy"};
  const DateTime odd[] = {Date(0, 0, 0), Date(65535, 65535, 65535),
                          Date(2107, 15, 31), Date(1980, 100, 100)};
  for (const char* layout : layouts) {
    Formats f = FromSettings(std::string("[dateandtimeformats]\ndateformat=") +
                             layout + "\n");
    // 65535 in every field shows modulo 100 as 35, so each field keeps its two positions.
    for (const DateTime& dt : odd)
      EXPECT_EQ(f.FormatDate(dt).size(), f.DatePattern().size()) << layout;
  }
  Formats f = FromSettings("[dateandtimeformats]\ndateformat=ddmmyy\n");
  // Day 123 and month 100 show modulo 100 as 23 and 00, and year 2107 as 07.
  EXPECT_EQ(f.FormatDate(Date(2107, 100, 123)), "23.00.07");
}

TEST(FormatTime, BothLayouts) {
  struct Case {
    uint16_t hour, min;
    const char* h24;
    const char* h12;
  } cases[] = {
      {0, 0, " 0:00", " 0:00a"},   {0, 30, " 0:30", " 0:30a"},
      {9, 5, " 9:05", " 9:05a"},   {11, 59, "11:59", "11:59a"},
      {12, 0, "12:00", " 0:00p"},  {13, 5, "13:05", " 1:05p"},
      {22, 10, "22:10", "10:10p"}, {23, 59, "23:59", "11:59p"},
  };
  // FromSettings("") still gets 24-hour, since timeformat defaults to "24" when read, although
  // InitFormats without country data starts at 12-hour.
  Formats f24 = FromSettings("");
  Formats f12 = FromSettings("[dateandtimeformats]\ntimeformat=12\n");
  EXPECT_EQ(f24.TimePattern(), "hh:mm");
  EXPECT_EQ(f12.TimePattern(), "hh:mmp");
  for (const Case& c : cases) {
    EXPECT_EQ(f24.FormatTime(Time(c.hour, c.min)), c.h24) << c.hour;
    // In 12-hour, hours 0 and 12 both show as 0 and are told apart only by 'a' or 'p'; 13 shows as
    // 1.
    EXPECT_EQ(f12.FormatTime(Time(c.hour, c.min)), c.h12) << c.hour;
  }
}

TEST(FormatTime, CorruptFieldsKeepThePatternWidth) {
  Formats f24 = FromSettings("");
  Formats f12 = FromSettings("[dateandtimeformats]\ntimeformat=12\n");
  // A packed time holds hours up to 31 and minutes up to 63.
  EXPECT_EQ(f24.FormatTime(Time(31, 63)), "31:63");
  // Hour 31 counts as afternoon: 31 - 12 = 19 with 'p'; minute 63 shows as it is.
  EXPECT_EQ(f12.FormatTime(Time(31, 63)), "19:63p");
  // In 12-hour, hour 65535 becomes 65523 and shows modulo 100 as 23, and minute 65535 shows as 35,
  // so the width holds.
  for (uint16_t hour : {24, 31, 99, 100, 65535}) {
    EXPECT_EQ(f24.FormatTime(Time(hour, 65535)).size(), 5u) << hour;
    EXPECT_EQ(f12.FormatTime(Time(hour, 65535)).size(), 6u) << hour;
  }
}

TEST(ReadFormatSettings, TimeLayoutFromTimeformatAndAmpm) {
  struct Case {
    const char* settings;
    const char* pattern;
  } cases[] = {
      {"", "hh:mm"},
      {"[dateandtimeformats]\ntimeformat=12\n", "hh:mmp"},
      {"[dateandtimeformats]\ntimeformat=13\n", "hh:mm"},
      {"[dateandtimeformats]\ntimeformat=12\n[4dos]\nampm=no\n", "hh:mm"},
      // "ampm" is found in any section, in either file.
      {"[4dos]\nAmPm=Yes\n[dateandtimeformats]\ntimeformat=24\n", "hh:mmp"},
      {"ampm=y\n", "hh:mmp"},
      // Without a value it does not decide.
      {"[dateandtimeformats]\ntimeformat=12\nampm=\n", "hh:mmp"},
      {"[x]\nampm=\n", "hh:mm"},
  };
  // ampm is read after timeformat, so a value of ampm wins, as in the 'no' and 'Yes' rows; an
  // empty ampm leaves timeformat's choice, as the last two rows show.
  for (const Case& c : cases)
    EXPECT_EQ(FromSettings(c.settings).TimePattern(), c.pattern) << c.settings;
}

TEST(ReadFormatSettings, SeparatorsKeepTheirValueWhenUnset) {
  CountryInfo country;
  country.DateOrder = 1;
  country.DateSep = '/';
  country.TimeSep = 'h';
  country.ThousandsSep = ',';
  SettingsStore store;
  store.ReadText(
      "[dateandtimeformats]\ndatesep=\nmillesep=.\ndateformat=ddmmyy\n",
      "KESTRA.INI", nullptr);
  Formats f;
  f.InitFormats(country, true);
  f.ReadFormatSettings(store);
  // The empty datesep leaves the country's '/'; timesep is absent, so 'h' stays, while millesep
  // replaces ','.
  EXPECT_EQ(f.DateSep, '/');
  EXPECT_EQ(f.TimeSep, 'h');
  EXPECT_EQ(f.ThousandsSep, '.');
  EXPECT_EQ(f.DatePattern(), "dd/mm/yy");
  // The pattern is "hh", then 'h', then "mm", with no 'p' because timeformat defaults to 24.
  EXPECT_EQ(f.TimePattern(), "hhhmm");
  // Seven digits are beyond the four-to-six-digit widening, so width 10 alone pads: one blank
  // before "1.234.567".
  EXPECT_EQ(f.FormatThousands(1234567, 10), " 1.234.567");
}

TEST(FormatThousands, GroupsAndWidths) {
  struct Case {
    int64_t v;
    int width;
    const char* want;
  } cases[] = {
      {0, 7, "      0"},
      {0, 1, "0"},
      {0, 0, "0"},
      {7, 8, "       7"},
      {999, 7, "    999"},
      {999, 0, "999"},
      {1000, 7, "  1'000"},
      {1234, 10, "     1'234"},
      // Four to six digits keep the thousands group three positions wide.
      {1234, 0, "  1'234"},
      {12345, 0, " 12'345"},
      {12345, 8, "  12'345"},
      {999999, 7, "999'999"},
      {1000000, 7, "1'000'000"},
      {1000000, 11, "  1'000'000"},
      {5000123, 8, "5'000'123"},
      {999999999, 11, "999'999'999"},
      // Beyond a thousand millions every group of three is kept apart.
      {1000000000, 11, "1'000'000'000"},
      {4294967295, 10, "4'294'967'295"},
      {4294967295, 11, "4'294'967'295"},
      {5368709120, 8, "5'368'709'120"},
      {INT64_MAX, 0, "9'223'372'036'854'775'807"},
      // Negative values: a sign before the grouped magnitude.
      {-5, 4, "  -5"},
      {-1234, 8, "  -1'234"},
      {INT64_MIN, 0, "-9'223'372'036'854'775'808"},
  };
  // A fresh Formats keeps the built-in apostrophe. Width never cuts: 1000000 in width 7 shows all
  // nine characters of "1'000'000", and 1234 in width 0 widens to 7, with two blanks before
  // "1'234".
  Formats f;
  // The magnitude of INT64_MIN is taken in unsigned arithmetic, so its 19 digits are grouped and
  // the sign goes in front.
  for (const Case& c : cases)
    EXPECT_EQ(f.FormatThousands(c.v, c.width), c.want)
        << c.v << " width " << c.width;
}

TEST(FormatThousands, UsesCurrentSeparator) {
  Formats f;
  f.ThousandsSep = ',';
  EXPECT_EQ(f.FormatThousands(4294967295, 11), "4,294,967,295");
  // Width 8 is above the widened 7, so three blanks precede "1,234".
  EXPECT_EQ(f.FormatThousands(1234, 8), "   1,234");
}

TEST(FormatCount, GroupsAndWidths) {
  struct Case {
    uint64_t v;
    int width;
    const char* want;
  } cases[] = {
      {0, 4, "   0"},
      {0, 6, "     0"},
      {7, 4, "   7"},
      {999, 4, " 999"},
      {1000, 4, "1'000"},
      {1000, 6, " 1'000"},
      {12345, 6, "12'345"},
      {65535, 4, "65'535"},
      {65536, 6, "65'536"},
      {1234567, 6, "1'234'567"},
      {UINT64_MAX, 4, "18'446'744'073'709'551'615"},
  };
  // FormatCount has no widening for four to six digits: 1000 in width 4 is "1'000" with no blank,
  // and the 20 digits of UINT64_MAX are shown whole.
  Formats f;
  for (const Case& c : cases)
    EXPECT_EQ(f.FormatCount(c.v, c.width), c.want)
        << c.v << " width " << c.width;
}

// The size fields of both programs at the edge of every unit: the last
// value each unit shows in the field and the first one that moves on.
TEST(FormatSize, EveryFieldAtEveryUnitBoundary) {
  struct Field {
    const char* name;
    int width;
    int room;
    SizeDigits digits;
    bool in_kilobytes;
  };
  // Width and room 10: grouped byte counts up to "99'999'999" fit. 100000000 needs 11 characters,
  // so it goes to K: 100000000 / 1024 = 97656, and "97'656" is padded to width 9 before the "K".
  const Field kFinderEntry{"finder entry", 10, 10, SizeDigits::kGrouped, false};
  const Field kRunTotal{"run total", 11, 11, SizeDigits::kGrouped, false};
  // Width 8: INT64_MAX divides down through K, M, G and T; 8388607T would need 10 characters, but
  // 8191 as "8'191", padded to 7 with "P" after it, fits in 8.
  const Field kArchive{"archive line", 8, 8, SizeDigits::kGrouped, false};
  // With in_kilobytes, even 0 or 1023 bytes shows as 0K (1023 / 1024 = 0); room 9 exceeds width 8
  // by one.
  const Field kEditor{"editor", 8, 9, SizeDigits::kGrouped, true};
  // Plain digits with room 9: 123456789 overflows width 8 by one and still shows in bytes;
  // 1000000000 has ten digits, so it shows as 976562K (1000000000 / 1024 = 976562).
  const Field kFullSize{"editor fullsize", 8, 9, SizeDigits::kPlain, false};
  struct Case {
    const Field* field;
    int64_t bytes;
    const char* want;
  } cases[] = {
      {&kFinderEntry, 0, "         0"},
      {&kFinderEntry, 999, "       999"},
      {&kFinderEntry, 1000, "     1'000"},
      {&kFinderEntry, 99999999, "99'999'999"},
      {&kFinderEntry, 100000000, "   97'656K"},
      {&kFinderEntry, 150000000, "  146'484K"},
      {&kFinderEntry, 10239999999, "9'999'999K"},
      {&kFinderEntry, 10240000000, "    9'765M"},
      {&kFinderEntry, 10737418240, "   10'240M"},
      {&kFinderEntry, 10485759999999, "9'999'999M"},
      {&kFinderEntry, 10485760000000, "    9'765G"},
      {&kFinderEntry, 10737418239999999, "9'999'999G"},
      {&kFinderEntry, 10737418240000000, "    9'765T"},
      {&kFinderEntry, INT64_MAX, "8'388'607T"},

      {&kRunTotal, 999999999, "999'999'999"},
      {&kRunTotal, 1000000000, "   976'562K"},
      {&kRunTotal, 10737418240, "10'485'760K"},
      {&kRunTotal, 102399999999, "99'999'999K"},
      {&kRunTotal, 102400000000, "    97'656M"},

      {&kArchive, 999999, " 999'999"},
      {&kArchive, 1000000, "    976K"},
      {&kArchive, 1023999999, "999'999K"},
      {&kArchive, 1024000000, "    976M"},
      {&kArchive, 1048575999999, "999'999M"},
      {&kArchive, 1048576000000, "    976G"},
      {&kArchive, 1073741823999999, "999'999G"},
      {&kArchive, 1073741824000000, "    976T"},
      {&kArchive, INT64_MAX, "  8'191P"},

      {&kEditor, 0, "      0K"},
      {&kEditor, 1023, "      0K"},
      {&kEditor, 1024, "      1K"},
      {&kEditor, 1023999999, "999'999K"},
      {&kEditor, 1024000000, "    976M"},
      {&kEditor, 10737418240, " 10'240M"},
      {&kEditor, 1048575999999, "999'999M"},
      {&kEditor, 1048576000000, "    976G"},
      {&kEditor, 1073741823999999, "999'999G"},
      {&kEditor, 1073741824000000, "    976T"},

      {&kFullSize, 1023, "    1023"},
      {&kFullSize, 99999999, "99999999"},
      {&kFullSize, 123456789, "123456789"},
      {&kFullSize, 999999999, "999999999"},
      {&kFullSize, 1000000000, " 976562K"},
      {&kFullSize, 1023998999, " 999999K"},
      {&kFullSize, 10737418240, "10485760K"},
      {&kFullSize, 102399999999, "99999999K"},
      {&kFullSize, 102400000000, "  97656M"},
      {&kFullSize, 104857599999999, "99999999M"},
      {&kFullSize, 104857600000000, "  97656G"},
  };
  Formats f;
  for (const Case& c : cases) {
    const Field& field = *c.field;
    // FormatSize builds its text through AppendSize, so both checks must agree; the second also
    // shows that the text before the field stays.
    EXPECT_EQ(f.FormatSize(c.bytes, field.width, field.room, field.digits,
                           field.in_kilobytes),
              c.want)
        << field.name << " " << c.bytes;
    // Appended in place, the same text after what stood there.
    std::string line = "+ name";
    f.AppendSize(&line, c.bytes, field.width, field.room, field.digits,
                 field.in_kilobytes);
    EXPECT_EQ(line, std::string("+ name") + c.want) << field.name << " " << c.bytes;
  }
}

TEST(FormatSize, GroupsWithTheCurrentSeparator) {
  Formats f;
  f.ThousandsSep = ',';
  // 150000000 / 1024 = 146484, and "146,484" padded to 9 with "K" after it fills the 10 positions.
  EXPECT_EQ(f.FormatSize(150000000, 10, 10, SizeDigits::kGrouped), "  146,484K");
  // 10737418240 has 11 digits, beyond room 9; divided by 1024 it is 10485760, whose eight digits
  // plus "K" fill room 9 exactly.
  EXPECT_EQ(f.FormatSize(10737418240, 8, 9, SizeDigits::kPlain), "10485760K");
}

// The texts kept for the last stamp are made again whenever a field they
// show differs; a stamp differing in its seconds only shows the same.
TEST(DateTimeTexts, FollowEveryShownFieldOfTheStamp) {
  struct Case {
    DateTime dt;
    const char* date;
    const char* time;
  } cases[] = {
      {{1995, 1, 5, 9, 5, 0}, " 5.01.95", " 9:05"},
      {{1995, 1, 5, 9, 5, 58}, " 5.01.95", " 9:05"},
      {{1995, 1, 5, 9, 6, 58}, " 5.01.95", " 9:06"},
      {{1995, 1, 5, 21, 6, 58}, " 5.01.95", "21:06"},
      {{1995, 1, 6, 21, 6, 58}, " 6.01.95", "21:06"},
      {{1995, 2, 6, 21, 6, 58}, " 6.02.95", "21:06"},
      {{2095, 2, 6, 21, 6, 58}, " 6.02.95", "21:06"},
      {{2096, 2, 6, 21, 6, 58}, " 6.02.96", "21:06"},
      {{1995, 1, 5, 9, 5, 0}, " 5.01.95", " 9:05"},
  };
  // Day-month-year comes from the settings and 24-hour from the default timeformat.
  const Formats f = FromSettings("[dateandtimeformats]\ndateformat=ddmmyy\n");
  DateTimeTexts texts(&f);
  for (const Case& c : cases) {
    // Show compares year, month, day, hour and minute with the last stamp. The second row differs
    // only in its sixth value and keeps its texts, while the 2095 row is made again because the
    // full year differs, though its texts look the same.
    texts.Show(c.dt);
    EXPECT_EQ(texts.date(), c.date) << c.date << " " << c.time;
    EXPECT_EQ(texts.time(), c.time) << c.date << " " << c.time;
  }
}

}  // namespace
}  // namespace kestra
