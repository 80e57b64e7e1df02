#include "library/listing/format_str.h"

namespace kestra {

std::string FormatStr(std::string_view format,
                      std::initializer_list<std::string_view> params,
                      size_t max_length) {
  std::string out;
  const std::string_view* next = params.begin();
  size_t i = 0;
  while (i < format.size() && out.size() < max_length) {
    char c = format[i];
    if (c != '%') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '%') {
      out += '%';
      i += 2;
      continue;
    }
    // Parse "%[-][width]s".
    size_t j = i + 1;
    bool left = false;
    if (j < format.size() && format[j] == '-') {
      left = true;
      ++j;
    }
    size_t width = 0;
    bool has_width = false;
    while (j < format.size() && format[j] >= '0' && format[j] <= '9') {
      if (width < 1000) width = width * 10 + size_t(format[j] - '0');
      has_width = true;
      ++j;
    }
    if (j >= format.size() || format[j] != 's') {
      out += c;  // not a field: the percent sign stands as written
      ++i;
      continue;
    }
    std::string_view text;
    if (next != params.end()) text = *next++;
    if (!has_width) {
      out += text;
    } else if (text.size() >= width) {
      out += left ? text.substr(0, width) : text.substr(text.size() - width);
    } else if (left) {
      out += text;
      out.append(width - text.size(), ' ');
    } else {
      out.append(width - text.size(), ' ');
      out += text;
    }
    i = j + 1;
  }
  if (out.size() > max_length) out.resize(max_length);
  return out;
}

}  // namespace kestra
