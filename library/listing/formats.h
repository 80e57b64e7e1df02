// Date, time and number formatting for the listings: the current date and
// time layouts with their patterns, and grouped numbers and counts.
#ifndef KESTRA_LIBRARY_FORMATS_H_
#define KESTRA_LIBRARY_FORMATS_H_

#include <cstdint>
#include <string>

#include "library/platform/country.h"
#include "library/platform/dos_types.h"

namespace kestra {

class SettingsStore;

/// How a size field writes its numbers.
enum class SizeDigits {
  kGrouped,  ///< as FormatThousands writes them, with digit groups
  kPlain,    ///< decimal digits only
};

/// The four date layouts.
enum class DateLayout { kDayMonthYear, kMonthDayYear, kYearMonthDay, kMonthName };
/// The two time layouts.
enum class TimeLayout { k24Hour, k12Hour };

/// The formatters and their separators. One instance serves a program.
class Formats {
 public:
  /// Takes the separators and layouts from the country information.
  /// country_ok false means none could be had: the built-in separators,
  /// month-day-year and 12-hour are used.
  void InitFormats(const CountryInfo& country, bool country_ok);

  /// Reads the section "dateandtimeformats" and the key "ampm" and
  /// re-selects the layouts.
  void ReadFormatSettings(const SettingsStore& settings);

  /// The date text of the current layout (at most 8 characters). A month
  /// outside 1-12 in the month-name layout shows "???". Any field value
  /// gives a text as wide as DatePattern: fields show modulo 100.
  std::string FormatDate(const DateTime& dt) const;
  /// The time text of the current layout (at most 6 characters), as wide
  /// as TimePattern whatever the fields hold.
  std::string FormatTime(const DateTime& dt) const;

  /// v in decimal with its digits grouped in threes by ThousandsSep,
  /// right-aligned in width (0-255) and never cut. Values of 1,000 to
  /// 999,999 take at least 7 positions. A negative value gets a minus sign
  /// before its grouped magnitude.
  std::string FormatThousands(int64_t v, int width) const;
  /// A count grouped in threes by ThousandsSep with no blanks in front of
  /// its leading group, right-aligned in width (0-255) and never cut.
  std::string FormatCount(uint64_t v, int width) const;

  /// A size or byte total for a field width characters wide that has room
  /// for a text of up to room characters (room >= width). The number of
  /// bytes is written when its text fits in room; otherwise the first of K,
  /// M, G, T, P, E (1,024 each, rounded down) whose number, with the unit
  /// letter after it, fits. The text is right-aligned in width. With
  /// in_kilobytes the field always shows a unit and starts at K.
  std::string FormatSize(int64_t bytes, int width, int room, SizeDigits digits,
                         bool in_kilobytes = false) const;
  /// Appends FormatSize's text to out, without a string of its own: the
  /// listing writes one per member.
  void AppendSize(std::string* out, int64_t bytes, int width, int room,
                  SizeDigits digits, bool in_kilobytes = false) const;

  const std::string& DatePattern() const { return date_pattern_; }
  const std::string& TimePattern() const { return time_pattern_; }
  DateLayout date_layout() const { return date_layout_; }
  TimeLayout time_layout() const { return time_layout_; }

  char DateSep = '.';
  char TimeSep = ':';
  char ThousandsSep = '\'';

 private:
  void BuildPatterns();
  DateLayout date_layout_ = DateLayout::kMonthDayYear;
  TimeLayout time_layout_ = TimeLayout::k12Hour;
  std::string date_pattern_ = "mm.dd.yy";
  std::string time_pattern_ = "hh:mmp";
};

/// The date and time texts of the last date-time shown, for a writer of
/// many lines: the entries of a directory and the members of an archive
/// mostly share their stamp, whose texts are then made once. The formats
/// must stay as they are while it serves.
class DateTimeTexts {
 public:
  explicit DateTimeTexts(const Formats* formats) : formats_(formats) {}

  /// Makes date() and time() the texts FormatDate and FormatTime give for
  /// dt; made again only when its date or minute differs from the last.
  void Show(const DateTime& dt);
  const std::string& date() const { return date_; }
  const std::string& time() const { return time_; }

 private:
  const Formats* formats_;
  bool made_ = false;
  DateTime shown_;
  std::string date_;
  std::string time_;
};

}  // namespace kestra

#endif  // KESTRA_LIBRARY_FORMATS_H_
