// Feeds arbitrary bytes to the settings reader, then looks up fixed and
// input-derived sections and keys with every getter.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "library/settings/settings.h"
#include "library/text/code_page.h"
#include "library/text/text_codec.h"

namespace {

void LookUp(const kestra::SettingsStore& store, std::string_view section,
            std::string_view key) {
  store.GetString(section, key, "def");
  store.GetStringKeepCase(section, key, "Def");
  store.GetCommand(section, key, "Def");
  store.GetChar(section, key, 'n');
  store.GetNumber(section, key, 100);
  store.GetColour(section, key, 7);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  kestra::SettingsStore store;
  std::string messages;
  store.ReadText(text, "KESTRA.INI", &messages);
  // The same lines once more as from a place that names no programs, so
  // that lookups of commands pass over some lines.
  store.ReadText(text.substr(0, text.size() / 2), "4DOS.INI", &messages,
                 kestra::SettingsOrigin::kRoot);

  const char* const kSections[] = {"", "generaldisplay", "misc", "drives",
                                   "dateandtimeformats"};
  const char* const kKeys[] = {"fullsize", "cursorover", "dirfg",
                               "delimiters", "ampm", ""};
  for (const char* section : kSections) {
    for (const char* key : kKeys) LookUp(store, section, key);
    store.SectionEntries(section);
  }

  // Sections and keys taken from the lines themselves, so that lookups
  // also find what they look for.
  for (size_t i = 0; i < store.size() && i < 8; ++i) {
    std::string_view line = store.line(i);
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      std::string_view section = line.substr(1, line.size() - 2);
      store.SectionEntries(section);
      if (i + 1 < store.size()) {
        std::string_view next = store.line(i + 1);
        LookUp(store, section, next.substr(0, next.find('=')));
      }
    }
    LookUp(store, "", line.substr(0, line.find('=')));
    LookUp(store, line, line);
  }

  // Whatever "codepage" holds, a code page, auto or the message comes
  // back, and a text of every byte reads and writes back through the code
  // page chosen.
  kestra::CodePageSetting code_pages;
  const std::string message = kestra::ReadCodePageSetting(store, &code_pages);
  // Under auto the input itself stands for a file's description texts,
  // and the code page detected in it must serve as well.
  const kestra::CodePage& page =
      code_pages.automatic ? kestra::DetectCodePage(text) : code_pages.Fixed();
  std::string every_byte;
  for (int b = 0; b < 256; ++b) every_byte.push_back(char(b));
  const auto back = kestra::EncodeText(
      kestra::DecodeText(every_byte, kestra::TextEncoding::kCp437, page),
      kestra::TextEncoding::kCp437, page);
  if (!back || *back != every_byte) abort();
  if (!message.empty() && (code_pages.automatic || !code_pages.Fixed().IsCp437())) abort();
  return 0;
}
