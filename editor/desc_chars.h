// A description's characters in the editor: decoded from its bytes by the
// encoding of the list's description file, and encoded back into it.
#ifndef KESTRA_EDITOR_DESC_CHARS_H_
#define KESTRA_EDITOR_DESC_CHARS_H_

#include <string>
#include <string_view>

#include "library/text/text_codec.h"

namespace kestra {

struct Editor;

/// The encoding of the shown list's description file (the settings'
/// default before a list is loaded).
TextEncoding ListEncoding(const Editor& e);

/// The code page of the shown list's texts and names that are not UTF-8
/// (the settings' code page before a list is loaded).
const CodePage& ListCodePage(const Editor& e);

/// The characters of a description's bytes in the list's encoding.
std::u32string DecodeDesc(const Editor& e, std::string_view bytes);

/// The bytes of a description's characters in the list's encoding; a
/// character the encoding cannot hold is left out.
std::string EncodeDesc(const Editor& e, std::u32string_view chars);

}  // namespace kestra

#endif  // KESTRA_EDITOR_DESC_CHARS_H_
