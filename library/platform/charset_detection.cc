/*
 * Runs one libuchardet detector over the whole buffer and returns the charset name it settles on.
 * A detector that cannot be made or that refuses the data gives an empty string.
 */
#include "library/platform/charset_detection.h"

#include <uchardet.h>

namespace kestra {

std::string DetectCharset(std::string_view bytes) {
  uchardet_t detector = uchardet_new();
  if (detector == nullptr) return std::string();
  std::string charset;
  if (uchardet_handle_data(detector, bytes.data(), bytes.size()) == 0) {
    uchardet_data_end(detector);
    const char* name = uchardet_get_charset(detector);
    if (name != nullptr) charset = name;
  }
  uchardet_delete(detector);
  return charset;
}

}  // namespace kestra
