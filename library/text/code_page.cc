#include "library/text/code_page.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "library/platform/charset_detection.h"
#include "library/platform/code_page_table.h"
#include "library/platform/cp437.h"
#include "library/settings/settings.h"
#include "library/text/text_codec.h"

namespace kestra {

namespace {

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
  static std::mutex mutex;
  // The answers for the names asked for so far (nullptr: no such code
  // page), up to a bound, since a setting may hold any text; and every
  // code page built, each once whatever its names.
  static std::map<std::string, const CodePage*> by_name;
  static std::vector<std::unique_ptr<CodePage>> pages;
  constexpr size_t kMostNames = 64;
  std::lock_guard<std::mutex> lock(mutex);
  auto found = by_name.find(name);
  if (found != by_name.end()) return found->second;
  const CodePage* answer = nullptr;
  std::array<char32_t, 128> high;
  if (!name.empty() && ReadCodePageTable(name, &high)) {
    std::unique_ptr<CodePage> page(new CodePage());
    for (size_t i = 0; i < 128; ++i) {
      const unsigned char byte = static_cast<unsigned char>(0x80 + i);
      if (high[i] == kUndefinedByte || high[i] < 0x80 || page->bytes_.count(high[i]) != 0) {
        // Undefined, or a character that is not the byte's own: the byte
        // stands for itself.
        page->high_[i] = EscapeByte(byte);
      } else {
        page->high_[i] = high[i];
        page->bytes_[high[i]] = byte;
      }
    }
    // Another name of a code page already built ("IBM866" beside "866")
    // gives that page.
    for (const auto& other : pages)
      if (other->high_ == page->high_) answer = other.get();
    if (answer == nullptr) {
      pages.push_back(std::move(page));
      answer = pages.back().get();
    }
  }
  if (by_name.size() < kMostNames) by_name.emplace(name, answer);
  return answer;
}

int CodePage::EncodeHigh(char32_t c) const {
  if (IsEscapedByte(c)) {
    const unsigned char byte = EscapedByteValue(c);
    return high_[byte & 0x7F] == c ? byte : -1;
  }
  auto found = bytes_.find(c);
  return found == bytes_.end() ? -1 : found->second;
}

std::string ReadCodePageSetting(const SettingsStore& settings, CodePageSetting* setting) {
  const std::string value = settings.GetStringKeepCase("generaldisplay", "codepage", "437");
  *setting = CodePageSetting();
  if (Upper(value) == "AUTO") {
    setting->automatic = true;
    return std::string();
  }
  setting->fixed = CodePage::Named(value);
  if (setting->fixed == nullptr) return "Unknown code page " + value + "; 437 is used.";
  return std::string();
}

const CodePage& DetectCodePage(std::string_view texts) {
  const std::string charset = DetectCharset(texts);
  const CodePage* page = charset.empty() ? nullptr : CodePage::Named(charset);
  return page != nullptr ? *page : CodePage::Cp437();
}

}  // namespace kestra
