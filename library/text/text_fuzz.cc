// Fuzz target of the text model: decoding and encoding round trips, the
// display form, and cutting by cells. The first byte chooses a width.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "library/text/cell_text.h"
#include "library/text/encoding_detection.h"
#include "library/text/text_codec.h"
#include "library/text/utf8.h"

namespace {

void Check(bool holds) {
  if (!holds) __builtin_trap();
}

// The display form is valid UTF-8 and holds no control code, C0 or C1.
void CheckDisplay(const std::string& shown) {
  Check(kestra::IsValidUtf8(shown));
  for (size_t i = 0; i < shown.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(shown[i]);
    Check(c >= 0x20 && c != 0x7F);
    if (c == 0xC2 && i + 1 < shown.size())
      Check(static_cast<unsigned char>(shown[i + 1]) >= 0xA0);
  }
}

void CheckCuts(std::u32string_view text, size_t cells) {
  using namespace kestra;
  const size_t width = CellWidth(text);
  const size_t fitted = width < cells ? width : cells;
  const std::u32string cut = CutToCells(text, cells);
  Check(CellWidth(cut) == fitted);
  // The cut is a prefix of text, or one followed by the blank that stands
  // for a wide character straddling the end.
  std::u32string_view kept = cut;
  if (text.substr(0, kept.size()) != kept) {
    Check(kept.back() == U' ');
    kept.remove_suffix(1);
    Check(text.substr(0, kept.size()) == kept);
  }
  Check(CellWidth(PadToCells(text, cells, Align::kLeft)) == cells);
  Check(CellWidth(PadToCells(text, cells, Align::kRight)) == cells);
  const std::u32string shortened = ShortenToCells(text, cells);
  if (width <= cells && cells > 0) {
    Check(shortened == text);
  } else {
    Check(CellWidth(shortened) == cells);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestra;
  if (size == 0) return 0;
  const size_t cells = data[0] % 40;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  for (TextEncoding encoding : {TextEncoding::kCp437, TextEncoding::kUtf8}) {
    const std::u32string chars = DecodeText(bytes, encoding, CodePage::Cp437());
    // Decoding loses no byte.
    Check(EncodeText(chars, encoding, CodePage::Cp437()) == std::string(bytes));
    for (char32_t c : chars) Check(CanHold(c, encoding, CodePage::Cp437()));
    CheckDisplay(ToDisplayUtf8(chars));
    CheckCuts(chars, cells);
    CheckDisplay(ShowText(bytes, encoding, CodePage::Cp437(), cells));
    CheckDisplay(ShowPadded(bytes, encoding, CodePage::Cp437(), cells));
  }
  Check(EncodeText(DecodeName(bytes, CodePage::Cp437()), NameEncoding(bytes), CodePage::Cp437()) == std::string(bytes));
  const std::string name = ShowName(bytes, CodePage::Cp437(), cells);
  CheckDisplay(name);
  // The plain-ASCII path shows what the decoded path shows.
  Check(name == ToDisplayUtf8(ShortenToCells(DecodeName(bytes, CodePage::Cp437()), cells)));
  Check(ShowText(bytes, TextEncoding::kUtf8, CodePage::Cp437(), cells) ==
        ToDisplayUtf8(CutToCells(DecodeText(bytes, TextEncoding::kUtf8, CodePage::Cp437()), cells)));

  // A conversion gives text its target holds whole.
  const std::string to_cp437 = ConvertText(bytes, TextEncoding::kUtf8, CodePage::Cp437(), TextEncoding::kCp437, CodePage::Cp437());
  Check(EncodeText(DecodeText(to_cp437, TextEncoding::kCp437, CodePage::Cp437()), TextEncoding::kCp437, CodePage::Cp437()) ==
        to_cp437);

  // One text decides by its bytes before the first 04h.
  const std::string_view text = bytes.substr(0, bytes.find('\x04'));
  const EncodingDecision d = DecideEncoding(false, {bytes}, TextEncoding::kUtf8);
  if (IsAscii(text)) {
    Check(d.basis == EncodingBasis::kDefault && d.encoding == TextEncoding::kUtf8);
  } else {
    Check(d.basis == EncodingBasis::kTexts);
    Check((d.encoding == TextEncoding::kUtf8) == IsValidUtf8(text));
  }
  return 0;
}
