#include "library/text/code_page.h"

#include <map>
#include <memory>

#include "library/platform/code_page_table.h"
#include "library/platform/cp437.h"
#include "library/settings.h"
#include "library/text/text_codec.h"

namespace kestra {

namespace {

const CodePage* g_active = nullptr;

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return out;
}

}  // namespace

const CodePage& CodePage::Cp437() {
  static const CodePage* page = [] {
    auto* p = new CodePage();
    p->cp437_ = true;
    for (int b = 0x80; b <= 0xFF; ++b) {
      p->high_[size_t(b - 0x80)] = Cp437ToUnicode(static_cast<unsigned char>(b));
      p->bytes_[p->high_[size_t(b - 0x80)]] = static_cast<unsigned char>(b);
    }
    return p;
  }();
  return *page;
}

const CodePage* CodePage::Named(std::string_view value) {
  std::string name = Upper(value);
  if (name == "437" || name == "CP437" || name == "IBM437") return &Cp437();
  if (AllDigits(name)) name = "CP" + name;
  static std::map<std::string, std::unique_ptr<CodePage>> built;
  auto found = built.find(name);
  if (found != built.end()) return found->second.get();
  std::unique_ptr<CodePage> page(new CodePage());
  std::array<char32_t, 128> high;
  if (name.empty() || !ReadCodePageTable(name, &high)) page.reset();
  if (page) {
    for (size_t i = 0; i < 128; ++i) {
      const unsigned char byte = static_cast<unsigned char>(0x80 + i);
      if (high[i] == kUndefinedByte || high[i] < 0x80 ||
          page->bytes_.count(high[i]) != 0) {
        // Undefined, or a character that is not the byte's own: the byte
        // stands for itself.
        page->high_[i] = EscapeByte(byte);
      } else {
        page->high_[i] = high[i];
        page->bytes_[high[i]] = byte;
      }
    }
  }
  return (built[name] = std::move(page)).get();
}

int CodePage::EncodeHigh(char32_t c) const {
  if (IsEscapedByte(c)) {
    const unsigned char byte = EscapedByteValue(c);
    return high_[byte & 0x7F] == c ? byte : -1;
  }
  auto found = bytes_.find(c);
  return found == bytes_.end() ? -1 : found->second;
}

const CodePage& ActiveCodePage() {
  return g_active != nullptr ? *g_active : CodePage::Cp437();
}

void SetActiveCodePage(const CodePage& page) { g_active = &page; }

std::string ApplyCodePageSetting(const SettingsStore& settings) {
  const std::string value = settings.GetStringKeepCase("generaldisplay", "codepage", "437");
  const CodePage* page = CodePage::Named(value);
  if (page == nullptr) {
    SetActiveCodePage(CodePage::Cp437());
    return "Unknown code page " + value + "; 437 is used.";
  }
  SetActiveCodePage(*page);
  return std::string();
}

}  // namespace kestra
