#include "library/text/encoding_detection.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace kestra {
namespace {

TEST(EncodingDetection, EachRowOfTheDecision) {
  const TextEncoding kCp437 = TextEncoding::kCp437;
  const TextEncoding kUtf8 = TextEncoding::kUtf8;
  struct Case {
    const char* what;
    bool bom;
    std::vector<std::string_view> texts;
    TextEncoding default_encoding;
    TextEncoding encoding;
    EncodingBasis basis;
  } cases[] = {
      {"mark, ascii texts", true, {"plain"}, kCp437, kUtf8, EncodingBasis::kMark},
      {"mark, no texts", true, {}, kCp437, kUtf8, EncodingBasis::kMark},
      {"mark wins over cp437 bytes", true, {"caf\x82"}, kCp437, kUtf8,
       EncodingBasis::kMark},
      {"valid utf-8", false, {"plain", "caf\xC3\xA9", "\xE2\x82\xAC 5"}, kCp437,
       kUtf8, EncodingBasis::kTexts},
      {"cp437 bytes", false, {"caf\x82"}, kUtf8, kCp437, EncodingBasis::kTexts},
      {"one cp437 text among utf-8", false, {"caf\xC3\xA9", "Fran\x87" "ais"},
       kUtf8, kCp437, EncodingBasis::kTexts},
      {"cp437 text first", false, {"Fran\x87" "ais", "caf\xC3\xA9"}, kUtf8,
       kCp437, EncodingBasis::kTexts},
      {"truncated utf-8", false, {"caf\xC3"}, kUtf8, kCp437,
       EncodingBasis::kTexts},
      {"ascii, default cp437", false, {"plain", "text"}, kCp437, kCp437,
       EncodingBasis::kDefault},
      {"ascii, default utf-8", false, {"plain", "text"}, kUtf8, kUtf8,
       EncodingBasis::kDefault},
      {"no file, default cp437", false, {}, kCp437, kCp437,
       EncodingBasis::kDefault},
      {"no file, default utf-8", false, {}, kUtf8, kUtf8,
       EncodingBasis::kDefault},
      // Program information is not text: 04h C2h after an ASCII description
      // leaves the file undecided, not invalid UTF-8.
      {"04h C2h after ascii", false, {"described\x04\xC2"}, kCp437, kCp437,
       EncodingBasis::kDefault},
      {"04h C2h after ascii, utf-8 default", false, {"described\x04\xC2"},
       kUtf8, kUtf8, EncodingBasis::kDefault},
      {"04h C2h after utf-8", false, {"caf\xC3\xA9\x04\xC2", "plain"}, kCp437,
       kUtf8, EncodingBasis::kTexts},
      {"04h C2h after cp437", false, {"caf\x82\x04\xC2"}, kUtf8, kCp437,
       EncodingBasis::kTexts},
      {"only program information", false, {"\x04\xFF\xFE"}, kCp437, kCp437,
       EncodingBasis::kDefault},
  };
  for (const Case& c : cases) {
    const EncodingDecision d = DecideEncoding(c.bom, c.texts, c.default_encoding);
    EXPECT_EQ(d.encoding, c.encoding) << c.what;
    EXPECT_EQ(d.basis, c.basis) << c.what;
  }
}

TEST(EncodingDetection, ASequenceCutByALineLimitSaysNothing) {
  struct Case {
    const char* what;
    std::string_view text;
    bool may_be_cut;
    TextEncoding encoding;
    EncodingBasis basis;
  } cases[] = {
      {"cut two-byte", "caf\xC3\xA9 caf\xC3", true, TextEncoding::kUtf8,
       EncodingBasis::kTexts},
      {"cut three-byte", "caf\xC3\xA9 \xE2\x82", true, TextEncoding::kUtf8,
       EncodingBasis::kTexts},
      {"cut four-byte", "caf\xC3\xA9 \xF0\x9F\x98", true, TextEncoding::kUtf8,
       EncodingBasis::kTexts},
      {"only the cut sequence", "plain \xE2\x82", true, TextEncoding::kCp437,
       EncodingBasis::kDefault},
      {"not cut", "caf\xC3\xA9 caf\xC3", false, TextEncoding::kCp437,
       EncodingBasis::kTexts},
      // An invalid byte before the end still counts.
      {"cp437 before the cut", "caf\x82 \xE2\x82", true, TextEncoding::kCp437,
       EncodingBasis::kTexts},
      {"complete sequence at the end", "caf\xC3\xA9", true, TextEncoding::kUtf8,
       EncodingBasis::kTexts},
      {"stray continuations at the end", "caf\x82\x82\x82\x82", true,
       TextEncoding::kCp437, EncodingBasis::kTexts},
  };
  for (const Case& c : cases) {
    EncodingDetector detector;
    detector.Add(c.text, c.may_be_cut);
    const EncodingDecision d = detector.Decide(false, TextEncoding::kCp437);
    EXPECT_EQ(d.encoding, c.encoding) << c.what;
    EXPECT_EQ(d.basis, c.basis) << c.what;
  }
}

TEST(EncodingDetection, ByteOrderMark) {
  EXPECT_TRUE(StartsWithUtf8Bom("\xEF\xBB\xBF" "readme.txt text"));
  EXPECT_TRUE(StartsWithUtf8Bom("\xEF\xBB\xBF"));
  EXPECT_FALSE(StartsWithUtf8Bom("\xEF\xBB"));
  EXPECT_FALSE(StartsWithUtf8Bom("readme.txt \xEF\xBB\xBF"));
  EXPECT_FALSE(StartsWithUtf8Bom(""));
}

}  // namespace
}  // namespace kestra
