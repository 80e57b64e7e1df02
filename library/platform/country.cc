#include "library/platform/country.h"

#include <langinfo.h>
#include <locale.h>

#include <string>

namespace kestra {

namespace {

// The conversions that stand for others: %D is %m/%d/%y, %F %Y-%m-%d, %T
// %H:%M:%S, %R %H:%M and %r %I:%M:%S %p.
std::string ExpandComposites(std::string_view format) {
  std::string out;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%' || i + 1 >= format.size()) {
      out.push_back(format[i]);
      continue;
    }
    const char conversion = format[i + 1];
    const char* expansion = nullptr;
    switch (conversion) {
      case 'D': expansion = "%m/%d/%y"; break;
      case 'F': expansion = "%Y-%m-%d"; break;
      case 'T': expansion = "%H:%M:%S"; break;
      case 'R': expansion = "%H:%M"; break;
      case 'r': expansion = "%I:%M:%S %p"; break;
      default: break;
    }
    if (expansion) {
      out.append(expansion);
    } else {
      out.push_back('%');
      out.push_back(conversion);
    }
    ++i;
  }
  return out;
}

// What a format says: the kinds of its first three distinct fields in
// order, and the first literal character between the first two of them
// (0 when there is none).
struct FieldOrder {
  std::string kinds;
  char separator = 0;
  bool separator_seen = false;
};

// Walks a strftime format. kind_of gives the field kind of a conversion
// character, or 0 for one that is not a field (a weekday, %p).
template <typename KindOf>
FieldOrder ReadFields(std::string_view format, KindOf kind_of) {
  FieldOrder order;
  size_t i = 0;
  while (i < format.size()) {
    if (format[i] != '%') {
      if (order.kinds.size() == 1 && !order.separator_seen) {
        order.separator = format[i];
        order.separator_seen = true;
      }
      ++i;
      continue;
    }
    ++i;
    // Flags, a width and the E and O modifiers may stand between the
    // percent sign and the conversion character.
    while (i < format.size() &&
           (format[i] == '-' || format[i] == '_' || format[i] == '0' ||
            format[i] == '^' || format[i] == '#' ||
            (format[i] >= '1' && format[i] <= '9') || format[i] == 'E' ||
            format[i] == 'O'))
      ++i;
    if (i >= format.size()) break;
    const char kind = kind_of(format[i]);
    ++i;
    if (kind != 0 && order.kinds.find(kind) == std::string::npos &&
        order.kinds.size() < 3)
      order.kinds.push_back(kind);
  }
  return order;
}

char DateFieldKind(char conversion) {
  switch (conversion) {
    case 'd': case 'e': return 'd';
    case 'm': case 'b': case 'B': case 'h': return 'm';
    case 'y': case 'Y': case 'C': case 'G': case 'g': return 'y';
    default: return 0;
  }
}

char TimeFieldKind(char conversion) {
  switch (conversion) {
    case 'H': case 'I': case 'k': case 'l': return 'h';
    case 'M': return 'm';
    case 'S': return 's';
    default: return 0;
  }
}

// Tells whether c can stand as a separator on the screen: a printable
// ASCII character that is not a digit. Bytes of other character sets (the
// UTF-8 of a CJK date, a Latin-1 no-break space) would show as something
// else in code page 437.
bool UsableSeparator(char c) {
  return c >= 0x20 && c <= 0x7E && !(c >= '0' && c <= '9');
}

}  // namespace

CountryInfo CountryFromLocaleFormats(std::string_view d_fmt,
                                     std::string_view t_fmt,
                                     std::string_view thousands) {
  CountryInfo info;
  const FieldOrder date = ReadFields(ExpandComposites(d_fmt), DateFieldKind);
  if (date.kinds == "mdy") info.DateOrder = 0;
  if (date.kinds == "dmy") info.DateOrder = 1;
  if (date.kinds == "ymd") info.DateOrder = 2;
  if (date.kinds.size() >= 2 && date.separator_seen &&
      UsableSeparator(date.separator))
    info.DateSep = date.separator;

  const FieldOrder time = ReadFields(ExpandComposites(t_fmt), TimeFieldKind);
  if (time.kinds.size() >= 2 && time.separator_seen &&
      UsableSeparator(time.separator))
    info.TimeSep = time.separator;

  if (thousands.size() == 1 && UsableSeparator(thousands[0]))
    info.ThousandsSep = thousands[0];
  return info;
}

bool ReadLocaleCountry(CountryInfo* info) {
  *info = CountryInfo();
  // A locale object of its own leaves the process's global locale as it is.
  const locale_t locale = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return false;
  const char* d_fmt = nl_langinfo_l(D_FMT, locale);
  const char* t_fmt = nl_langinfo_l(T_FMT, locale);
  const char* thousands = nl_langinfo_l(THOUSEP, locale);
  *info = CountryFromLocaleFormats(d_fmt ? d_fmt : "", t_fmt ? t_fmt : "",
                                   thousands ? thousands : "");
  freelocale(locale);
  return true;
}

}  // namespace kestra
