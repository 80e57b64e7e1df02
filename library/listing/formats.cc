#include "library/listing/formats.h"

#include <algorithm>

#include "library/settings/settings.h"
#include "library/text/text_helpers.h"

namespace kestra {

namespace {

constexpr const char* kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr",
                                         "May", "Jun", "Jul", "Aug",
                                         "Sep", "Oct", "Nov", "Dec"};

// Every date and time field takes two positions. A field that cannot hold
// its value (a corrupt packed time can give hour 31; a caller's DateTime
// can hold anything) shows its value modulo 100, so the text never grows
// beyond its pattern's width.

/// Two digits with a leading blank below 10.
std::string BlankPadded(unsigned v) {
  v %= 100;
  std::string s(2, ' ');
  if (v >= 10) s[0] = char('0' + v / 10);
  s[1] = char('0' + v % 10);
  return s;
}

/// Two digits with a leading zero below 10.
std::string ZeroPadded(unsigned v) {
  v %= 100;
  return std::string{char('0' + v / 10), char('0' + v % 10)};
}

/// The decimal digits of v with ThousandsSep between groups of three.
std::string Grouped(uint64_t v, char sep) {
  std::string digits = std::to_string(v);
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += sep;
    out += digits[i];
  }
  return out;
}

/// text with blanks in front up to width (0-255); never cut.
std::string PadTo(std::string text, int width) {
  size_t w = size_t(std::clamp(width, 0, int(kMaxText)));
  if (text.size() < w) text.insert(0, w - text.size(), ' ');
  return text;
}

}  // namespace

void Formats::InitFormats(const CountryInfo& country, bool country_ok) {
  int code = 0;
  if (country_ok) {
    ThousandsSep = country.ThousandsSep;
    DateSep = country.DateSep;
    TimeSep = country.TimeSep;
    code = country.DateOrder;
  }
  switch (code) {
    case 0:
      date_layout_ = DateLayout::kMonthDayYear;
      time_layout_ = TimeLayout::k12Hour;
      break;
    case 2:
      date_layout_ = DateLayout::kYearMonthDay;
      time_layout_ = TimeLayout::k24Hour;
      break;
    default:  // 1 and every unknown code
      date_layout_ = DateLayout::kDayMonthYear;
      time_layout_ = TimeLayout::k24Hour;
      break;
  }
  BuildPatterns();
}

void Formats::ReadFormatSettings(const SettingsStore& settings) {
  const char* const kSection = "dateandtimeformats";
  ThousandsSep = settings.GetChar(kSection, "millesep", ThousandsSep);
  TimeSep = settings.GetChar(kSection, "timesep", TimeSep);
  DateSep = settings.GetChar(kSection, "datesep", DateSep);

  std::string date_format =
      CutTo(settings.GetString(kSection, "dateformat", "ddmmmyy"), 7);
  if (date_format == "ddmmyy")
    date_layout_ = DateLayout::kDayMonthYear;
  else if (date_format == "mmddyy")
    date_layout_ = DateLayout::kMonthDayYear;
  else if (date_format == "yymmdd")
    date_layout_ = DateLayout::kYearMonthDay;
  else
    date_layout_ = DateLayout::kMonthName;

  std::string time_format =
      CutTo(settings.GetString(kSection, "timeformat", "24"), 7);
  time_layout_ = time_format == "12" ? TimeLayout::k12Hour : TimeLayout::k24Hour;

  // "ampm", wherever it stands, decides when it has a value.
  char ampm = settings.GetChar("", "ampm", '\0');
  if (ampm != '\0')
    time_layout_ = ampm == 'y' ? TimeLayout::k12Hour : TimeLayout::k24Hour;

  BuildPatterns();
}

void Formats::BuildPatterns() {
  switch (date_layout_) {
    case DateLayout::kDayMonthYear:
      date_pattern_ = std::string("dd") + DateSep + "mm" + DateSep + "yy";
      break;
    case DateLayout::kMonthDayYear:
      date_pattern_ = std::string("mm") + DateSep + "dd" + DateSep + "yy";
      break;
    case DateLayout::kYearMonthDay:
      date_pattern_ = std::string("yy") + DateSep + "mm" + DateSep + "dd";
      break;
    case DateLayout::kMonthName:
      date_pattern_ = "ddmmmyy";
      break;
  }
  time_pattern_ = std::string("hh") + TimeSep + "mm";
  if (time_layout_ == TimeLayout::k12Hour) time_pattern_ += 'p';
}

std::string Formats::FormatDate(const DateTime& dt) const {
  switch (date_layout_) {
    case DateLayout::kDayMonthYear:
      return BlankPadded(dt.Day) + DateSep + ZeroPadded(dt.Month) + DateSep +
             ZeroPadded(dt.Year);
    case DateLayout::kMonthDayYear:
      return BlankPadded(dt.Month) + DateSep + ZeroPadded(dt.Day) + DateSep +
             ZeroPadded(dt.Year);
    case DateLayout::kYearMonthDay:
      return ZeroPadded(dt.Year) + DateSep + ZeroPadded(dt.Month) + DateSep +
             ZeroPadded(dt.Day);
    case DateLayout::kMonthName: {
      const char* month =
          dt.Month >= 1 && dt.Month <= 12 ? kMonthNames[dt.Month - 1] : "???";
      return BlankPadded(dt.Day) + month + ZeroPadded(dt.Year);
    }
  }
  return std::string();
}

std::string Formats::FormatTime(const DateTime& dt) const {
  if (time_layout_ == TimeLayout::k24Hour)
    return BlankPadded(dt.Hour) + TimeSep + ZeroPadded(dt.Min);
  // Hours 0 and 12 both show as 0. An hour past 23 (only a corrupt time
  // has one) is counted on from 12 like the afternoon hours.
  bool afternoon = dt.Hour >= 12;
  unsigned hour = afternoon ? dt.Hour - 12u : dt.Hour;
  return BlankPadded(hour) + TimeSep + ZeroPadded(dt.Min) +
         (afternoon ? 'p' : 'a');
}

std::string Formats::FormatThousands(int64_t v, int width) const {
  if (v < 0) {
    // No caller passes a negative value; show it plainly with its sign.
    uint64_t magnitude = uint64_t(0) - uint64_t(v);
    return PadTo("-" + Grouped(magnitude, ThousandsSep), width);
  }
  std::string text = Grouped(uint64_t(v), ThousandsSep);
  // Values of four to six digits keep their thousands group right-aligned
  // in three positions, so that such sizes line up in their column.
  if (v >= 1000 && v < 1000000) text = PadTo(text, 7);
  return PadTo(text, width);
}

std::string Formats::FormatSize(int64_t bytes, int width, int room,
                                SizeDigits digits, bool in_kilobytes) const {
  static const char kUnits[] = "KMGTPE";
  auto number = [&](int64_t v, int w) {
    return digits == SizeDigits::kGrouped ? FormatThousands(v, w)
                                          : PadTo(std::to_string(v), w);
  };
  int64_t value = bytes;
  size_t unit = 0;
  if (!in_kilobytes) {
    std::string text = number(value, width);
    if (int(text.size()) <= room) return text;
  }
  // Every step divides by 1,024, so the largest value fits within the
  // six units; the last one is taken whatever its length.
  for (;;) {
    value /= 1024;
    std::string text = number(value, width - 1) + kUnits[unit];
    if (int(text.size()) <= room || unit + 1 == sizeof(kUnits) - 1) return text;
    ++unit;
  }
}

std::string Formats::FormatCount(uint64_t v, int width) const {
  return PadTo(Grouped(v, ThousandsSep), width);
}

}  // namespace kestra
