/*
 * Tests how country data is derived from strftime texts and from the process locale. A table feeds
 * D_FMT, T_FMT and thousands texts and expects an order and three separators. Two further tests
 * run ReadLocaleCountry with LC_ALL set to the C locale and to a locale name the system is
 * expected to lack.
 */
#include "library/platform/country.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace kestra {
namespace {

TEST(Country, FromLocaleFormats) {
  struct Case {
    const char* d_fmt;
    const char* t_fmt;
    const char* thousands;
    // 0, 1 or 2 as in CountryInfo::DateOrder. A field order outside mdy, dmy and ymd, such as
    // %Y/%d/%m read as "ydm", leaves it at 0.
    int order;
    // Taken only when at least two date fields were read and the byte is printable ASCII other
    // than a digit. %m/%d still gives '/', %d5%m5%y keeps '.', and the first UTF-8 byte of a CJK
    // date keeps '.'.
    char date_sep;
    // With t_fmt %H only one field is read, so ':' stays. %Hh%M gives 'h', since any printable
    // non-digit is accepted.
    char time_sep;
    // The apostrophe is the built-in value. A thousands text longer than one byte (".." or the
    // three bytes of U+202F) or a byte above 7Eh is refused, while a single "%" is accepted.
    char thousands_sep;
  } cases[] = {
      // C and en_US.
      {"%m/%d/%y", "%H:%M:%S", "", 0, '/', ':', '\''},
      {"%m/%d/%Y", "%r", ",", 0, '/', ':', ','},
      // de_DE, fi_FI, da_DK.
      {"%d.%m.%Y", "%T", ".", 1, '.', ':', '.'},
      {"%d.%m.%Y", "%H.%M.%S", " ", 1, '.', '.', ' '},
      {"%d-%m-%Y", "%T", ".", 1, '-', ':', '.'},
      // sv_SE, ISO, composites.
      {"%Y-%m-%d", "%H:%M:%S", " ", 2, '-', ':', ' '},
      {"%F", "%R", "", 2, '-', ':', '\''},
      {"%D", "%T", "", 0, '/', ':', '\''},
      // Flags, modifiers and padding conversions.
      {"%-d.%-m.%Y", "%-H:%M", "", 1, '.', ':', '\''},
      {"%Ey/%Om/%Od", "%OH:%OM", "", 2, '/', ':', '\''},
      {"%e %b %Y", "%k:%M", "", 1, ' ', ':', '\''},
      {"%a %d. %B %Y", "%H:%M", "", 1, '.', ':', '\''},
      {"%d/%m/%C%y", "%H:%M", "", 1, '/', ':', '\''},
      // The first literal between the first two fields counts.
      {"%d. %m. %Y", "%Hh%M", "", 1, '.', 'h', '\''},
      // Fields and separators that cannot be had keep the built-in values.
      {"%Y\xE5\xB9\xB4%m\xE6\x9C\x88%d\xE6\x97\xA5", "%H\xE6\x99\x82%M", "", 2, '.', ':', '\''},
      {"%d%m%Y", "%H%M%S", "", 1, '.', ':', '\''},
      {"%Y/%d/%m", "%H:%M", "", 0, '/', ':', '\''},
      {"%m/%d", "%H", "", 0, '/', ':', '\''},
      {"", "", "", 0, '.', ':', '\''},
      {"%", "%%", "%", 0, '.', ':', '%'},
      {"%d5%m5%y", "%H0%M", "", 1, '.', ':', '\''},
      {"%d.%m.%Y", "%H:%M", "\xE2\x80\xAF", 1, '.', ':', '\''},  // U+202F
      {"%d.%m.%Y", "%H:%M", "\xA0", 1, '.', ':', '\''},          // Latin-1 blank
      {"%d.%m.%Y", "%H:%M", "..", 1, '.', ':', '\''},
  };
  for (const Case& c : cases) {
    const CountryInfo info = CountryFromLocaleFormats(c.d_fmt, c.t_fmt, c.thousands);
    EXPECT_EQ(info.DateOrder, c.order) << c.d_fmt;
    EXPECT_EQ(info.DateSep, c.date_sep) << c.d_fmt;
    EXPECT_EQ(info.TimeSep, c.time_sep) << c.t_fmt;
    EXPECT_EQ(info.ThousandsSep, c.thousands_sep) << c.thousands;
  }
}

// Sets LC_ALL for the duration of a test and puts the old value back.
class ScopedLcAll {
 public:
  // The old value is copied into a string before setenv, since the pointer getenv returned need
  // not stay valid once the environment changes.
  explicit ScopedLcAll(const char* value) {
    const char* old = getenv("LC_ALL");
    had_old_ = old != nullptr;
    if (had_old_) old_ = old;
    setenv("LC_ALL", value, 1);
  }
  // When LC_ALL had no value it is unset rather than set to empty, so later tests see the
  // environment as it was.
  ~ScopedLcAll() {
    if (had_old_) setenv("LC_ALL", old_.c_str(), 1); else unsetenv("LC_ALL");
  }

 private:
  bool had_old_ = false;
  std::string old_;
};

// The fields are preset to other values so the test shows that ReadLocaleCountry overwrites them
// all. The C locale's %m/%d/%y gives order 0 and '/', and its empty thousands separator keeps the
// apostrophe.
TEST(Country, ReadLocaleCountryInTheCLocale) {
  ScopedLcAll c_locale("C");
  CountryInfo info;
  info.DateOrder = 2;
  info.DateSep = '?';
  ASSERT_TRUE(ReadLocaleCountry(&info));
  EXPECT_EQ(info.DateOrder, 0);
  EXPECT_EQ(info.DateSep, '/');
  EXPECT_EQ(info.TimeSep, ':');
  EXPECT_EQ(info.ThousandsSep, '\'');
}

// newlocale fails for a locale the system lacks. The call then returns false and info holds the
// built-in values, not the preset '?'.
TEST(Country, ReadLocaleCountryWithAnUnknownLocale) {
  ScopedLcAll unknown("xx_NOWHERE.UTF-8");
  CountryInfo info;
  info.DateSep = '?';
  EXPECT_FALSE(ReadLocaleCountry(&info));
  EXPECT_EQ(info.DateSep, '.');
  EXPECT_EQ(info.DateOrder, 0);
}

}  // namespace
}  // namespace kestra
