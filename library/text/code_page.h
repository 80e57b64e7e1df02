// The code page of texts and names that are not UTF-8: 437 unless the
// settings name another single-byte code page, or "auto" lets each
// description file's texts decide it.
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
  /// Each is built once, through iconv, for the whole run; safe to call
  /// from several threads.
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

/// The setting "codepage": one code page for every description file and
/// name, or each description file's own (auto).
struct CodePageSetting {
  const CodePage* fixed = nullptr;  ///< the code page named; nullptr is 437
  bool automatic = false;           ///< "auto": each file decides its own
  /// The code page of every file when not automatic, and of files that
  /// are not decided by their texts under auto (437).
  const CodePage& Fixed() const { return fixed != nullptr ? *fixed : CodePage::Cp437(); }
};

/// Reads "codepage" of section "generaldisplay" (437 when absent; a
/// number, an iconv name or "auto") into *setting. A value that names no
/// single-byte code page leaves 437 and gives the message that says so
/// ("Unknown code page VALUE; 437 is used."); otherwise the answer is
/// empty.
std::string ReadCodePageSetting(const SettingsStore& settings, CodePageSetting* setting);

/// The code page of a description file decided by its description texts
/// under auto: the one libuchardet names for texts (each description text
/// followed by CR LF, in file order) when that is a single-byte code page
/// iconv knows, else 437.
const CodePage& DetectCodePage(std::string_view texts);

}  // namespace kestra

#endif  // KESTRA_LIBRARY_TEXT_CODE_PAGE_H_
