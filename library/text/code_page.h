// The code page of texts and names that are not UTF-8: 437 unless the
// settings name another single-byte code page.
#ifndef KESTRA_LIBRARY_TEXT_CODE_PAGE_H_
#define KESTRA_LIBRARY_TEXT_CODE_PAGE_H_

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kestra {

class SettingsStore;

/// A single-byte code page: the character of each byte and the byte of
/// each character. Bytes below 80h are ASCII; a byte the code page leaves
/// undefined decodes to its escaped byte (see text_codec.h), which shows as
/// its CP437 glyph and encodes back to the byte.
class CodePage {
 public:
  /// Code page 437, built in.
  static const CodePage& Cp437();
  /// The code page a setting value names: "437"; a number N, which iconv
  /// knows as CPN ("866", "1251"); or a name iconv knows ("koi8-r",
  /// "windows-1252"). nullptr when no single-byte code page has that name.
  /// Each is built once, through iconv, for the whole run.
  static const CodePage* Named(std::string_view value);

  /// Whether this is code page 437.
  bool IsCp437() const { return cp437_; }
  /// The character of a byte of 80h or more.
  char32_t DecodeHigh(unsigned char byte) const { return high_[byte & 0x7F]; }
  /// The byte (80h-FFh) of a character beyond ASCII, or -1 when the code
  /// page has none.
  int EncodeHigh(char32_t c) const;

 private:
  CodePage() = default;
  bool cp437_ = false;
  std::array<char32_t, 128> high_{};
  std::unordered_map<char32_t, unsigned char> bytes_;
};

/// The code page texts and names that are not UTF-8 are read in; 437
/// until SetActiveCodePage.
const CodePage& ActiveCodePage();
/// Makes page the active code page.
void SetActiveCodePage(const CodePage& page);

/// Reads "codepage" of section "generaldisplay" (437 when absent) and makes
/// its code page active. A value that names none leaves 437 active and
/// gives the message that says so ("Unknown code page VALUE; 437 is
/// used."); otherwise the answer is empty.
std::string ApplyCodePageSetting(const SettingsStore& settings);

}  // namespace kestra

#endif  // KESTRA_LIBRARY_TEXT_CODE_PAGE_H_
