// Deciding the encoding of a description file from its description texts.
#ifndef KESTRA_LIBRARY_TEXT_ENCODING_DETECTION_H_
#define KESTRA_LIBRARY_TEXT_ENCODING_DETECTION_H_

#include <string_view>
#include <vector>

#include "library/text/text_codec.h"

namespace kestra {

/// Whether file starts with the UTF-8 byte order mark (EF BB BF), which
/// some programs put at the start of the file.
bool StartsWithUtf8Bom(std::string_view file);

/// What decided a file's encoding.
enum class EncodingBasis {
  kMark,     // a UTF-8 byte order mark
  kTexts,    // bytes of 80h or more in the description texts
  kDefault,  // plain ASCII texts, or no file: the configured default
};

/// A file's encoding and what decided it. A file decided kDefault as UTF-8
/// has no mark yet; its writer adds one once it holds more than ASCII.
struct EncodingDecision {
  TextEncoding encoding = TextEncoding::kCp437;
  EncodingBasis basis = EncodingBasis::kDefault;
};

/// Gathers a file's description texts and decides its encoding:
///   - a UTF-8 byte order mark: UTF-8;
///   - texts with bytes of 80h or more, all of them valid UTF-8: UTF-8;
///   - texts with bytes of 80h or more otherwise: CP437;
///   - plain ASCII texts, or none: the default.
/// Each text given to Add is what follows a line's name: its description,
/// and the program information from its first 04h on, which Add leaves
/// out (other programs keep binary markers such as 04h C2h there).
class EncodingDetector {
 public:
  /// Takes the part of one line after its name. may_be_cut tells that the
  /// line was cut at a length limit: a UTF-8 sequence cut short at the very
  /// end of such a text is left out, since the cut, not the file, made it.
  void Add(std::string_view after_name, bool may_be_cut = false);

  /// The decision for a file that starts with a byte order mark or not.
  EncodingDecision Decide(bool has_bom, TextEncoding default_encoding) const;

 private:
  bool high_bytes_ = false;    // some text holds a byte of 80h or more
  bool invalid_utf8_ = false;  // some such text is not valid UTF-8
};

/// The decision over all texts at once (see EncodingDetector).
EncodingDecision DecideEncoding(bool has_bom,
                                const std::vector<std::string_view>& texts,
                                TextEncoding default_encoding);

}  // namespace kestra

#endif  // KESTRA_LIBRARY_TEXT_ENCODING_DETECTION_H_
