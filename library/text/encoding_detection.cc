#include "library/text/encoding_detection.h"

#include "library/text/utf8.h"

namespace kestra {

bool StartsWithUtf8Bom(std::string_view file) {
  return file.substr(0, 3) == "\xEF\xBB\xBF";
}

namespace {

// text without the start of a UTF-8 sequence that ends it too soon.
std::string_view WithoutCutSequence(std::string_view text) {
  size_t tail = 0;  // continuation bytes at the end
  while (tail < 3 && tail < text.size() &&
         (static_cast<unsigned char>(text[text.size() - 1 - tail]) & 0xC0) == 0x80)
    ++tail;
  if (tail == text.size()) return text;
  const unsigned char lead = static_cast<unsigned char>(text[text.size() - 1 - tail]);
  if (lead < 0xC0) return text;
  const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  if (tail + 1 < length) return text.substr(0, text.size() - 1 - tail);
  return text;
}

}  // namespace

void EncodingDetector::Add(std::string_view after_name, bool may_be_cut) {
  // Once a text is not UTF-8 the file is CP437 whatever follows.
  if (invalid_utf8_) return;
  const size_t info = after_name.find('\x04');
  std::string_view text = after_name.substr(0, info);
  if (may_be_cut && info == std::string_view::npos) text = WithoutCutSequence(text);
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
