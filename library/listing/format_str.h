// The text formatter used for every listing line: fills a format text with
// text parameters.
#ifndef KESTRA_LIBRARY_FORMAT_STR_H_
#define KESTRA_LIBRARY_FORMAT_STR_H_

#include <initializer_list>
#include <string>
#include <string_view>

namespace kestra {

/// Fills format with params. "%s" inserts the next text; "%Ns" right-aligns
/// it in N columns and "%-Ns" left-aligns it, filling with blanks; a text
/// longer than N is cut to N, keeping its first N characters when
/// left-aligned and its last N when right-aligned. A missing parameter
/// inserts nothing (a width still fills). "%%" is one "%"; any other "%"
/// stands as written. The result is cut to max_length characters.
std::string FormatStr(std::string_view format,
                      std::initializer_list<std::string_view> params,
                      size_t max_length = 255);

/// Appends what FormatStr gives to *out, whose text stays in front (and
/// does not count against max_length). A line built in a buffer that is
/// kept from line to line then costs no allocation.
void AppendFormatStr(std::string* out, std::string_view format,
                     std::initializer_list<std::string_view> params,
                     size_t max_length = 255);

/// Appends text as "%-Ns" shows it for N = width: its first width
/// characters, blanks after it up to width.
void AppendLeftField(std::string* out, std::string_view text, size_t width);

/// Appends text as "%Ns" shows it for N = width: blanks before it up to
/// width, its last width characters.
void AppendRightField(std::string* out, std::string_view text, size_t width);

/// Makes what out holds from start on the field AppendRightField makes of
/// it, for a text written in place: blanks before it up to width, or its
/// last width characters.
void AlignRightFrom(std::string* out, size_t start, size_t width);

}  // namespace kestra

#endif  // KESTRA_LIBRARY_FORMAT_STR_H_
