// Date, time and number formats pinned for tests, so that expected
// listings do not hang on the machine's locale.
#ifndef KESTRA_TESTING_PINNED_FORMATS_H_
#define KESTRA_TESTING_PINNED_FORMATS_H_

#include "library/listing/formats.h"

namespace kestra {

/// Day-month-year with "." between, a 24-hour clock with ":", and "'"
/// between thousands: dates take 8 columns and times 5.
Formats PinnedFormats();

}  // namespace kestra

#endif  // KESTRA_TESTING_PINNED_FORMATS_H_
