#include "library/listing/formats.h"

#include <algorithm>
#include <string_view>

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
//
// The texts are put together in small arrays and made strings once: a
// listing formats a date, a time and a size for every line it writes.

/// Writes two digits at to, a leading blank below 10; returns the end.
char* PutBlankPadded(unsigned v, char* to) {
  v %= 100;
  to[0] = v >= 10 ? char('0' + v / 10) : ' ';
  to[1] = char('0' + v % 10);
  return to + 2;
}

/// Writes two digits at to, a leading zero below 10; returns the end.
char* PutZeroPadded(unsigned v, char* to) {
  v %= 100;
  to[0] = char('0' + v / 10);
  to[1] = char('0' + v % 10);
  return to + 2;
}

/// A number's text before its padding, written from the end of chars
/// back to begin. The longest, a grouped 64-bit magnitude with its sign,
/// takes 27 characters.
struct NumberText {
  char chars[32];
  size_t begin = sizeof chars;
  size_t size() const { return sizeof chars - begin; }
  std::string_view view() const { return std::string_view(chars + begin, size()); }
  void push_front(char c) { chars[--begin] = c; }
};

/// The decimal digits of v, with sep between groups of three when
/// grouped, after a minus sign when negative.
NumberText Digits(uint64_t v, bool grouped, char sep, bool negative) {
  NumberText text;
  int in_group = 0;
  do {
    if (grouped && in_group == 3) {
      text.push_front(sep);
      in_group = 0;
    }
    text.push_front(char('0' + v % 10));
    v /= 10;
    ++in_group;
  } while (v != 0);
  if (negative) text.push_front('-');
  return text;
}

/// The magnitude of v, which its sign does not bound.
uint64_t Magnitude(int64_t v) {
  return v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v);
}

/// The digits of v with sep between groups of three.
NumberText Grouped(uint64_t v, char sep) { return Digits(v, true, sep, false); }

/// The decimal digits of v, after a minus sign when negative.
NumberText Plain(int64_t v) { return Digits(Magnitude(v), false, '\0', v < 0); }

/// The length a text of size characters takes padded to width (0-255).
size_t PaddedSize(size_t size, int width) {
  return std::max(size, size_t(std::clamp(width, 0, int(kMaxText))));
}

/// Appends text with blanks in front up to width (0-255); never cut.
void AppendPadded(std::string* out, const NumberText& text, int width) {
  out->append(PaddedSize(text.size(), width) - text.size(), ' ');
  out->append(text.view());
}

/// text with blanks in front up to width (0-255); never cut.
std::string PadTo(const NumberText& text, int width) {
  std::string out;
  AppendPadded(&out, text, width);
  return out;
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

namespace {

/// Writes three two-digit date fields with sep between them, the first
/// blank-padded when blank_first, else zero-padded; returns the end.
char* PutDateFields(char* to, unsigned first, bool blank_first, char sep,
                    unsigned second, unsigned third) {
  to = blank_first ? PutBlankPadded(first, to) : PutZeroPadded(first, to);
  *to++ = sep;
  to = PutZeroPadded(second, to);
  *to++ = sep;
  return PutZeroPadded(third, to);
}

/// FormatThousands's text of v before its padding; widens *width to what
/// it is padded to at least.
NumberText ThousandsText(int64_t v, char sep, int* width) {
  // No caller passes a negative value; show it plainly with its sign.
  if (v < 0) return Digits(Magnitude(v), true, sep, true);
  // Values of four to six digits keep their thousands group right-aligned
  // in three positions, so that such sizes line up in their column.
  if (v >= 1000 && v < 1000000) *width = std::max(*width, 7);
  return Grouped(uint64_t(v), sep);
}

}  // namespace

std::string Formats::FormatDate(const DateTime& dt) const {
  char text[8];
  char* end = text;
  switch (date_layout_) {
    case DateLayout::kDayMonthYear:
      end = PutDateFields(text, dt.Day, true, DateSep, dt.Month, dt.Year);
      break;
    case DateLayout::kMonthDayYear:
      end = PutDateFields(text, dt.Month, true, DateSep, dt.Day, dt.Year);
      break;
    case DateLayout::kYearMonthDay:
      end = PutDateFields(text, dt.Year, false, DateSep, dt.Month, dt.Day);
      break;
    case DateLayout::kMonthName: {
      const char* month =
          dt.Month >= 1 && dt.Month <= 12 ? kMonthNames[dt.Month - 1] : "???";
      end = PutBlankPadded(dt.Day, end);
      end = std::copy(month, month + 3, end);
      end = PutZeroPadded(dt.Year, end);
      break;
    }
  }
  return std::string(text, end);
}

std::string Formats::FormatTime(const DateTime& dt) const {
  char text[6];
  if (time_layout_ == TimeLayout::k24Hour) {
    char* end = PutBlankPadded(dt.Hour, text);
    *end++ = TimeSep;
    end = PutZeroPadded(dt.Min, end);
    return std::string(text, end);
  }
  // Hours 0 and 12 both show as 0. An hour past 23 (only a corrupt time
  // has one) is counted on from 12 like the afternoon hours.
  const bool afternoon = dt.Hour >= 12;
  const unsigned hour = afternoon ? dt.Hour - 12u : dt.Hour;
  char* end = PutBlankPadded(hour, text);
  *end++ = TimeSep;
  end = PutZeroPadded(dt.Min, end);
  *end++ = afternoon ? 'p' : 'a';
  return std::string(text, end);
}

std::string Formats::FormatThousands(int64_t v, int width) const {
  const NumberText text = ThousandsText(v, ThousandsSep, &width);
  return PadTo(text, width);
}

std::string Formats::FormatSize(int64_t bytes, int width, int room,
                                SizeDigits digits, bool in_kilobytes) const {
  std::string shown;
  AppendSize(&shown, bytes, width, room, digits, in_kilobytes);
  return shown;
}

void Formats::AppendSize(std::string* out, int64_t bytes, int width, int room,
                         SizeDigits digits, bool in_kilobytes) const {
  static const char kUnits[] = "KMGTPE";
  // A number's text, and the width it is padded to in a field of *w.
  auto number = [&](int64_t v, int* w) {
    return digits == SizeDigits::kGrouped ? ThousandsText(v, ThousandsSep, w)
                                          : Plain(v);
  };
  int64_t value = bytes;
  if (!in_kilobytes) {
    int w = width;
    const NumberText text = number(value, &w);
    if (int(PaddedSize(text.size(), w)) <= room) {
      AppendPadded(out, text, w);
      return;
    }
  }
  // Every step divides by 1,024, so the largest value fits within the
  // six units; the last one is taken whatever its length.
  for (size_t unit = 0;; ++unit) {
    value /= 1024;
    int w = width - 1;
    const NumberText text = number(value, &w);
    if (int(PaddedSize(text.size(), w)) + 1 <= room || unit + 1 == sizeof(kUnits) - 1) {
      AppendPadded(out, text, w);
      out->push_back(kUnits[unit]);
      return;
    }
  }
}

std::string Formats::FormatCount(uint64_t v, int width) const {
  return PadTo(Grouped(v, ThousandsSep), width);
}

void DateTimeTexts::Show(const DateTime& dt) {
  // The seconds show in neither text.
  if (made_ && dt.Year == shown_.Year && dt.Month == shown_.Month &&
      dt.Day == shown_.Day && dt.Hour == shown_.Hour && dt.Min == shown_.Min)
    return;
  date_ = formats_->FormatDate(dt);
  time_ = formats_->FormatTime(dt);
  shown_ = dt;
  made_ = true;
}

}  // namespace kestra
