// Guessing the character set of a text from its bytes, through libuchardet.
#ifndef KESTRA_LIBRARY_PLATFORM_CHARSET_DETECTION_H_
#define KESTRA_LIBRARY_PLATFORM_CHARSET_DETECTION_H_

#include <string>
#include <string_view>

namespace kestra {

/// The name of the character set libuchardet finds most likely for bytes
/// ("IBM866", "WINDOWS-1251", "UTF-8", "ASCII", ...), as it spells it;
/// empty when it finds none.
std::string DetectCharset(std::string_view bytes);

}  // namespace kestra

#endif  // KESTRA_LIBRARY_PLATFORM_CHARSET_DETECTION_H_
