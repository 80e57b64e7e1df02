// The character set of the process's locale.
#ifndef KESTRA_LIBRARY_PLATFORM_LOCALE_CHARSET_H_
#define KESTRA_LIBRARY_PLATFORM_LOCALE_CHARSET_H_

namespace kestra {

/// Tells whether the character set of the process's locale (as the
/// environment sets LC_CTYPE) is UTF-8. The global locale is not changed.
bool LocaleIsUtf8();

}  // namespace kestra

#endif  // KESTRA_LIBRARY_PLATFORM_LOCALE_CHARSET_H_
