#include "library/platform/locale_charset.h"

#include <langinfo.h>
#include <locale.h>

#include <string>

#include "library/text/text_helpers.h"

namespace kestra {

bool LocaleIsUtf8() {
  locale_t loc = newlocale(LC_CTYPE_MASK, "", locale_t(0));
  if (loc == locale_t(0)) return false;
  const std::string codeset = LowerCopy(nl_langinfo_l(CODESET, loc));
  freelocale(loc);
  return codeset == "utf-8" || codeset == "utf8";
}

}  // namespace kestra
