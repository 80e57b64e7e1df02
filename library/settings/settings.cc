#include "library/settings/settings.h"

#include <algorithm>
#include <new>

#include "library/text/text_helpers.h"
#include "library/settings/whole_number.h"

namespace kestra {

const char* const kColourNames[16] = {
    "black",    "blue",      "green",      "cyan",
    "red",      "magenta",   "brown",      "lightgray",
    "darkgray", "lightblue", "lightgreen", "lightcyan",
    "lightred", "lightmagenta", "yellow",  "white",
};

bool MayNameCommands(SettingsOrigin origin) {
  switch (origin) {
    case SettingsOrigin::kProgramDirectory:
    case SettingsOrigin::kKestraVariable:
    case SettingsOrigin::kConfigDirectory:
      return true;
    case SettingsOrigin::kComspecDirectory:
    case SettingsOrigin::kCurrentDirectory:
    case SettingsOrigin::kPath:
    case SettingsOrigin::kRoot:
      return false;
  }
  return false;
}

namespace {

constexpr char kCtrlZ = '\x1a';

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

/// The text before the first '=' without trailing blanks and tabs, or the
/// whole line when it has no '='.
std::string_view KeyPart(std::string_view line) {
  size_t eq = line.find('=');
  if (eq == std::string_view::npos) return line;
  std::string_view key = line.substr(0, eq);
  while (!key.empty() && IsBlankOrTab(key.back())) key.remove_suffix(1);
  return key;
}

/// The text after the first '=' without leading blanks and tabs, or the
/// whole line when it has no '='.
std::string_view ValuePart(std::string_view line) {
  size_t eq = line.find('=');
  if (eq == std::string_view::npos) return line;
  std::string_view value = line.substr(eq + 1);
  while (!value.empty() && IsBlankOrTab(value.front())) value.remove_prefix(1);
  return value;
}

/// Applies the line rules to one raw line (already cut to its first 255
/// characters). Returns false when the line carries nothing to keep.
bool CleanLine(std::string* line) {
  TrimLeft(line);
  if (line->empty() || (*line)[0] == ';') return false;
  size_t semicolon = line->find(';');
  if (semicolon != std::string::npos &&
      LowerCopy(CutTo(*line, 10)) != "delimiters")
    line->resize(semicolon);
  if (line->empty()) return false;
  TrimRight(line);
  return !line->empty();
}

/// Appends the five-line out-of-memory message for a dropped line.
void ReportDroppedLine(const std::string& file_name, const std::string& line,
                       std::string* messages) {
  if (!messages) return;
  try {
    messages->append("\n");
    messages->append("OUT OF MEMORY while reading '" + file_name + "'!\n");
    messages->append("Line \"" + line + "\"\n");
    messages->append("will not be stored and its contents is lost.\n");
    messages->append("\n");
  } catch (const std::bad_alloc&) {
    // Nothing more can be said when even the message finds no memory.
  }
}

}  // namespace

void SettingsStore::ReadText(std::string_view text,
                             const std::string& file_name,
                             std::string* messages, SettingsOrigin origin) {
  size_t pos = 0;
  const size_t end = text.size();
  while (pos < end && text[pos] != kCtrlZ) {
    // One raw line: up to CR, LF or Ctrl-Z; only its first 255 characters.
    size_t start = pos;
    while (pos < end && text[pos] != '\r' && text[pos] != '\n' &&
           text[pos] != kCtrlZ)
      ++pos;
    std::string line(text.substr(start, std::min(pos - start, kMaxText)));
    if (pos < end && text[pos] == '\r') {
      ++pos;
      if (pos < end && text[pos] == '\n') ++pos;
    } else if (pos < end && text[pos] == '\n') {
      ++pos;
    }

    if (!CleanLine(&line)) continue;
    if (lines_.size() >= kMaxLines) {
      ReportDroppedLine(file_name, line, messages);
      continue;
    }
    try {
      Line stored;
      stored.lower = LowerCopy(line);
      stored.written = line;
      stored.origin = origin;
      lines_.push_back(std::move(stored));
    } catch (const std::bad_alloc&) {
      ReportDroppedLine(file_name, line, messages);
    }
  }
}

const SettingsStore::Line* SettingsStore::Find(std::string_view section,
                                               std::string_view key,
                                               bool commands_only) const {
  size_t first = 0;
  if (!section.empty()) {
    std::string header = "[" + LowerCopy(section) + "]";
    size_t i = 0;
    while (i < lines_.size() && lines_[i].lower != header) ++i;
    // No header, or a header with nothing after it: nothing to find.
    if (i + 1 >= lines_.size()) return nullptr;
    first = i + 1;
  }
  std::string wanted = LowerCopy(key);
  for (size_t i = first; i < lines_.size(); ++i) {
    if (commands_only && !MayNameCommands(lines_[i].origin)) continue;
    if (KeyPart(lines_[i].lower) == wanted) return &lines_[i];
  }
  return nullptr;
}

std::string SettingsStore::GetString(std::string_view section,
                                     std::string_view key,
                                     std::string_view def) const {
  const Line* line = Find(section, key);
  if (!line) return std::string(def);
  return std::string(ValuePart(line->lower));
}

std::string SettingsStore::GetStringKeepCase(std::string_view section,
                                             std::string_view key,
                                             std::string_view def) const {
  const Line* line = Find(section, key);
  if (!line) return std::string(def);
  // Lowering keeps every position, so the written form's value stands at
  // the same place.
  return std::string(ValuePart(line->written));
}

std::string SettingsStore::GetCommand(std::string_view section,
                                      std::string_view key,
                                      std::string_view def) const {
  const Line* line = Find(section, key, true);
  if (!line) return std::string(def);
  return std::string(ValuePart(line->written));
}

char SettingsStore::GetChar(std::string_view section, std::string_view key,
                            char def) const {
  std::string value = GetString(section, key, std::string(1, def));
  return value.empty() ? def : value[0];
}

int SettingsStore::GetNumber(std::string_view section, std::string_view key,
                             int def) const {
  const Line* line = Find(section, key);
  if (!line) return def;
  // Values outside the signed 16-bit range count as invalid.
  return int(ParseWholeNumber(ValuePart(line->lower), -32768, 32767).value_or(def));
}

int SettingsStore::GetColour(std::string_view section, std::string_view key,
                             int def) const {
  std::string value = GetString(section, key, "");
  if (value.empty()) return def;
  for (int i = 0; i < 16; ++i)
    if (value == kColourNames[i]) return i;
  return def;
}

std::vector<std::pair<std::string, std::string>> SettingsStore::SectionEntries(
    std::string_view section) const {
  std::vector<std::pair<std::string, std::string>> entries;
  size_t i = 0;
  if (!section.empty()) {
    std::string header = "[" + LowerCopy(section) + "]";
    while (i < lines_.size() && lines_[i].lower != header) ++i;
    if (i == lines_.size()) return entries;
    ++i;
  }
  for (; i < lines_.size(); ++i) {
    const std::string& written = lines_[i].written;
    if (written.front() == '[' && written.back() == ']') break;
    entries.emplace_back(std::string(KeyPart(written)),
                         std::string(ValuePart(written)));
  }
  return entries;
}

}  // namespace kestra
