#include "editor/desc_chars.h"

#include "editor/editor.h"

namespace kestra {

TextEncoding ListEncoding(const Editor& e) {
  return e.view.CurrentList ? e.view.CurrentList->DescFile().encoding
                            : e.settings.listSettings.DefaultEncoding;
}

const CodePage& ListCodePage(const Editor& e) {
  return e.view.CurrentList ? *e.view.CurrentList->DescFile().code_page
                            : e.settings.listSettings.CodePages.Fixed();
}

std::u32string DecodeDesc(const Editor& e, std::string_view bytes) {
  return DecodeText(bytes, ListEncoding(e), ListCodePage(e));
}

std::string EncodeDesc(const Editor& e, std::u32string_view chars) {
  const TextEncoding encoding = ListEncoding(e);
  const CodePage& page = ListCodePage(e);
  if (std::optional<std::string> bytes = EncodeText(chars, encoding, page)) return *bytes;
  return EncodeText(HeldChars(chars, encoding, page), encoding, page).value_or(std::string());
}

}  // namespace kestra
