#include "library/text/encoding_detection.h"

#include "library/text/utf8.h"

namespace kestra {

bool StartsWithUtf8Bom(std::string_view file) {
  return file.substr(0, 3) == "\xEF\xBB\xBF";
}

void EncodingDetector::Add(std::string_view after_name) {
  // Once a text is not UTF-8 the file is CP437 whatever follows.
  if (invalid_utf8_) return;
  const size_t info = after_name.find('\x04');
  const std::string_view text = after_name.substr(0, info);
  if (IsAscii(text)) return;
  high_bytes_ = true;
  if (!IsValidUtf8(text)) invalid_utf8_ = true;
}

EncodingDecision EncodingDetector::Decide(bool has_bom,
                                          TextEncoding default_encoding) const {
  if (has_bom) return {TextEncoding::kUtf8, EncodingBasis::kMark};
  if (high_bytes_)
    return {invalid_utf8_ ? TextEncoding::kCp437 : TextEncoding::kUtf8,
            EncodingBasis::kTexts};
  return {default_encoding, EncodingBasis::kDefault};
}

EncodingDecision DecideEncoding(bool has_bom,
                                const std::vector<std::string_view>& texts,
                                TextEncoding default_encoding) {
  EncodingDetector detector;
  for (std::string_view text : texts) detector.Add(text);
  return detector.Decide(has_bom, default_encoding);
}

}  // namespace kestra
