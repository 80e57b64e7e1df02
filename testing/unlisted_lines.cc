#include "testing/unlisted_lines.h"

#include <span>

namespace kestra {

namespace {

std::string Joined(std::span<const DescriptionLine> lines) {
  std::string text;
  for (const DescriptionLine& line : lines) {
    text.append(line.text);
    text.append("\r\n");
  }
  return text;
}

}  // namespace

std::vector<UnlistedLine> UnlistedLines(const DescriptionFile& file) {
  std::vector<UnlistedLine> unlisted;
  for (const DescriptionLine& line : file.Lines())
    if (file.Unlisted(line)) unlisted.push_back({std::string(line.text), Joined(line.More())});
  return unlisted;
}

std::string LeadingText(const DescriptionFile& file) { return Joined(file.LeadingLines()); }

}  // namespace kestra
