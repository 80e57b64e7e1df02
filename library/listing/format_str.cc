/*
 * Fills format texts whose only fields are "%s", "%-Ns" and "%Ns" from a list of texts. A
 * right-aligned field is appended whole and then padded or cut in place by AlignRightFrom.
 * FormatStr runs AppendFormatStr on an empty string.
 */
#include "library/listing/format_str.h"

namespace kestra {

void AppendLeftField(std::string* out, std::string_view text, size_t width) {
  if (text.size() >= width) {
    out->append(text.substr(0, width));
  } else {
    out->append(text);
    out->append(width - text.size(), ' ');
  }
}

void AppendRightField(std::string* out, std::string_view text, size_t width) {
  const size_t start = out->size();
  out->append(text);
  // For example, "abcdef" in width 3 is appended whole, then its first three characters are
  // erased, leaving "def".
  AlignRightFrom(out, start, width);
}

void AlignRightFrom(std::string* out, size_t start, size_t width) {
  const size_t written = out->size() - start;
  // At most one branch runs: 2 characters in width 5 get 3 blanks inserted at start.
  if (written < width) out->insert(start, width - written, ' ');
  if (written > width) out->erase(start, written - width);
}

void AppendFormatStr(std::string* out, std::string_view format,
                     std::initializer_list<std::string_view> params,
                     size_t max_length) {
  const size_t start = out->size();
  // Each field takes the next parameter; once they run out, a field gets empty text.
  const std::string_view* next = params.begin();
  size_t i = 0;
  // Each step only appends, so a step may pass max_length: the cut at
  // the end keeps the first max_length characters, as stopping there would.
  while (i < format.size() && out->size() - start < max_length) {
    if (format[i] != '%') {
      // The plain text up to the next "%" goes in at once.
      size_t end = format.find('%', i);
      if (end == std::string_view::npos) end = format.size();
      out->append(format.substr(i, end - i));
      i = end;
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '%') {
      out->push_back('%');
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
      // Digits after width reaches 1000 are skipped, so "%12345s" gives width 1234 and the width
      // cannot overflow.
      if (width < 1000) width = width * 10 + size_t(format[j] - '0');
      has_width = true;
      ++j;
    }
    // In "%d" the scan stops at 'd': one "%" is written, and 'd' is copied as plain text on the
    // next step.
    if (j >= format.size() || format[j] != 's') {
      out->push_back('%');  // not a field: the percent sign stands as written
      ++i;
      continue;
    }
    std::string_view text;
    if (next != params.end()) text = *next++;
    if (!has_width)
      out->append(text);
    else if (left)
      AppendLeftField(out, text, width);
    else
      AppendRightField(out, text, width);
    i = j + 1;
  }
  if (out->size() - start > max_length) out->resize(start + max_length);
}

std::string FormatStr(std::string_view format,
                      std::initializer_list<std::string_view> params,
                      size_t max_length) {
  std::string out;
  AppendFormatStr(&out, format, params, max_length);
  return out;
}

}  // namespace kestra
