// Country information: date order and separators, taken from the C
// library's locale.
#ifndef KESTRA_LIBRARY_PLATFORM_COUNTRY_H_
#define KESTRA_LIBRARY_PLATFORM_COUNTRY_H_

#include <string_view>

namespace kestra {

/// The country data the formatters start from.
struct CountryInfo {
  int DateOrder = 0;         ///< 0 month-day-year, 1 day-month-year, 2 year-month-day
  char DateSep = '.';        ///< separator between date fields
  char TimeSep = ':';        ///< separator between hours and minutes
  char ThousandsSep = '\'';  ///< separator between groups of three digits
};

/// Derives country information from a D_FMT text ("%m/%d/%y"), a T_FMT
/// text ("%H:%M:%S") and a thousands separator (may be empty). The date
/// order is that of the day, month and year fields (%D and %F count as
/// their parts); a separator is the first character between the first two
/// fields. A separator is taken only when it is one printable ASCII
/// character other than a digit, since other bytes would show as something
/// else in code page 437. Fields that cannot be derived keep the built-in
/// values of CountryInfo.
CountryInfo CountryFromLocaleFormats(std::string_view d_fmt,
                                     std::string_view t_fmt,
                                     std::string_view thousands);

/// Reads the country information of the process's locale (LC_TIME and
/// LC_NUMERIC as the environment sets them) through a locale object of its
/// own, leaving the global locale untouched. Returns false when no
/// information could be had; info then holds the built-in values.
bool ReadLocaleCountry(CountryInfo* info);

}  // namespace kestra

#endif  // KESTRA_LIBRARY_PLATFORM_COUNTRY_H_
