#include "testing/pinned_formats.h"

#include "library/platform/country.h"
#include "library/settings/settings.h"

namespace kestra {

Formats PinnedFormats() {
  Formats f;
  CountryInfo country;
  f.InitFormats(country, true);
  SettingsStore store;
  store.ReadText(
      "[DateAndTimeFormats]\ndateformat=ddmmyy\ndatesep=.\ntimesep=:\n"
      "timeformat=24\nmillesep='\n",
      "KESTRA.INI", nullptr);
  f.ReadFormatSettings(store);
  return f;
}

}  // namespace kestra
