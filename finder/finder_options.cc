#include "finder/finder_options.h"

#include <cstdint>
#include <limits>
#include <optional>

#include "library/platform/paths.h"
#include "library/text/text_helpers.h"
#include "library/settings/whole_number.h"

namespace kestra {

namespace {

// Reads the attribute letters of an "a" option into opts.
void ReadAttributeOption(const std::string& text, FinderOptions* opts) {
  const size_t colon = text.find(':');
  const std::string letters =
      colon == std::string::npos ? text : text.substr(colon + 1);
  opts->AttrWanted = 0;
  opts->AttrText = "....";
  opts->AttrFilter = true;
  struct Letter {
    char letter;
    uint8_t bit;
    size_t position;
  };
  static constexpr Letter kLetters[] = {
      {'r', 0x01, 0}, {'h', 0x02, 1}, {'s', 0x04, 2}, {'a', 0x20, 3}};
  for (const Letter& l : kLetters) {
    const char minus[3] = {'-', l.letter, '\0'};
    if (letters.find(l.letter) == std::string::npos ||
        letters.find(minus) != std::string::npos)
      continue;
    opts->AttrWanted |= l.bit;
    opts->AttrText[l.position] = l.letter;
    if (l.letter == 'h') opts->ShowHidden = true;
  }
  opts->NoArchiveKinds();
}

// Reads the archive kinds of a "z" option (the text after the "z").
void ReadArchiveKinds(std::string_view kinds, FinderOptions* opts) {
  for (char c : kinds) {
    if (c == '-') {
      opts->NoArchiveKinds();
    } else if (c == 'a') {
      opts->SearchArj = true;
    } else if (c == 'l') {
      opts->SearchLzh = true;
    } else if (c == 'z') {
      opts->SearchZip = true;
    } else if (c == 'r') {
      opts->SearchRar = true;
    } else if (c == '7') {
      opts->SearchSevenZip = true;
    } else if (c == 'c') {
      opts->SearchCabinet = true;
    } else if (c == 'p') {
      opts->SearchArc = true;
    } else if (c == 't') {
      opts->SearchTar = true;
    } else if (c == 'i') {
      opts->SearchIso = true;
    }
  }
}

}  // namespace

uint64_t NestedLimitSetting(const SettingsStore& settings) {
  const int mib = settings.GetNumber("Finder", "nestedlimit", 16);
  return mib > 0 ? uint64_t(mib) << 20 : 0;
}

bool IsUsageRequest(const std::vector<std::string>& args) {
  if (args.empty()) return false;
  const std::string first = LowerCopy(args[0]);
  return first == "-?" || first == "-h";
}

uint8_t MarginFromArgument(std::string_view arg) {
  std::string_view text = arg.size() > 2 ? arg.substr(2) : std::string_view();
  if (!text.empty() && text.front() == ':') text.remove_prefix(1);
  const std::optional<int64_t> value =
      ParseWholeNumber(text, std::numeric_limits<int32_t>::min(),
                       std::numeric_limits<int32_t>::max());
  return value ? uint8_t(uint64_t(*value) & 0xFF) : 0;
}

size_t ReadOptions(const std::vector<std::string>& args, bool redirected,
                   FinderOptions* opts) {
  size_t count = 0;
  for (const std::string& arg : args) {
    if (arg.empty() || arg[0] != '-') break;
    ++count;
    std::string text = arg.substr(1);
    if (!text.empty() && text[0] == 'd') {
      opts->DescSearch = CutTo(text.substr(1), kMaxDescSearch);
      opts->NoArchiveKinds();
      continue;
    }
    LowerInPlace(&text);
    if (text == "s") {
      opts->SubdirsOnly = true;
    } else if (text == "b") {
      opts->BareListing = true;
    } else if (text == "n") {
      opts->TakeDiz = false;
    } else if (text == "x") {
      opts->FixedDrives = true;
    } else if (text == "f") {
      opts->AllDrives = true;
    } else if (text == "p") {
      if (!redirected) opts->PageOutput = true;
    } else if (text == "u") {
      opts->Record = true;
    } else if (text == "u-") {
      opts->DropRecord = true;
    } else if (text == "k") {
      opts->FromCatalog = true;
    } else if (text == "-help") {
      opts->WantsHelp = true;
    } else if (text == "-version") {
      opts->WantsVersion = true;
    } else if (text[0] == 'a') {
      ReadAttributeOption(text, opts);
    } else if (text[0] == 'm') {
      opts->Margin = MarginFromArgument(arg);
    } else if (text[0] == 'z' && text.size() > 1) {
      ReadArchiveKinds(std::string_view(text).substr(1), opts);
    }
  }
  return count;
}

void ReadFilenameArguments(const std::vector<std::string>& args, size_t first,
                           const std::string& current_dir, FinderOptions* opts) {
  if (first >= args.size()) return;
  opts->Patterns.clear();
  for (size_t i = first; i < args.size() && opts->Patterns.size() < kMaxPatterns;
       ++i) {
    SplitPathResult parts = SplitPath(args[i]);
    if (!parts.Dir.empty() && opts->StartDir.empty()) {
      opts->StartDir = NormalizePath(current_dir, parts.Dir);
      if (opts->StartDir.back() != '/') opts->StartDir.push_back('/');
      opts->SubdirsOnly = true;
    }
    if (parts.Name.empty()) parts.Name = "*";
    if (parts.Ext.empty()) parts.Ext = ".*";
    opts->Patterns.push_back(LowerCopy(parts.Name + parts.Ext));
  }
}

}  // namespace kestra
