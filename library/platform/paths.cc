#include "library/platform/paths.h"

#include <vector>

#include "library/text/text_helpers.h"

namespace kestra {

void SplitName(std::string_view name, std::string* base, std::string* ext) {
  const size_t dot = ExtensionStart(name);
  base->assign(name.substr(0, dot));
  ext->assign(name.substr(dot));
}

SplitPathResult SplitPath(std::string_view path) {
  SplitPathResult result;
  const size_t slash = path.rfind('/');
  std::string_view name = path;
  if (slash != std::string_view::npos) {
    result.Dir.assign(path.substr(0, slash + 1));
    name = path.substr(slash + 1);
  }
  SplitName(name, &result.Name, &result.Ext);
  return result;
}

std::string JoinPath(std::string_view dir, std::string_view name) {
  while (!name.empty() && name.front() == '/') name.remove_prefix(1);
  if (dir.empty()) return std::string(name);
  while (dir.size() > 1 && dir.back() == '/') dir.remove_suffix(1);
  std::string result;
  result.reserve(dir.size() + 1 + name.size());
  result.append(dir);
  if (result.back() != '/') result.push_back('/');
  result.append(name);
  return result;
}

std::string NormalizePath(std::string_view base, std::string_view path) {
  std::vector<std::string_view> parts;
  auto add_components = [&parts](std::string_view text) {
    size_t start = 0;
    while (start <= text.size()) {
      size_t end = text.find('/', start);
      if (end == std::string_view::npos) end = text.size();
      const std::string_view part = text.substr(start, end - start);
      if (part == "..") {
        if (!parts.empty()) parts.pop_back();
      } else if (!part.empty() && part != ".") {
        parts.push_back(part);
      }
      start = end + 1;
    }
  };
  // A relative base is taken from the root, so the result is always
  // absolute.
  if (path.empty() || path.front() != '/') add_components(base);
  add_components(path);
  if (parts.empty()) return "/";
  std::string result;
  for (std::string_view part : parts) {
    result.push_back('/');
    result.append(part);
  }
  return result;
}

std::string_view WithoutTrailingSlash(std::string_view dir) {
  while (!dir.empty() && dir.back() == '/') dir.remove_suffix(1);
  return dir;
}

std::string DisplayDirectory(std::string_view dir) {
  const std::string_view text = WithoutTrailingSlash(dir);
  if (text.empty()) return "/";
  return std::string(text);
}

std::string FindNameIgnoringCase(FileSystem* fs, const std::string& dir,
                                 std::string_view name, bool files_only) {
  if (name.empty()) return std::string();
  // Only names are read here: the status of the few candidates is read
  // afterwards, so that a search along PATH does not read the status of
  // every program on it.
  std::vector<std::string> names;
  if (fs->ListNames(dir, &names) != kDosOk) return std::string();
  const std::string upper = UpperCopy(name);
  const std::string lower = LowerCopy(name);
  // Candidates by rank: 0 exact, 1 upper case, 2 lower case, 3 any other
  // case; within a rank in directory order.
  std::vector<const std::string*> candidates[4];
  for (const std::string& entry : names) {
    if (entry.size() != name.size()) continue;
    if (entry == name)
      candidates[0].push_back(&entry);
    else if (entry == upper)
      candidates[1].push_back(&entry);
    else if (entry == lower)
      candidates[2].push_back(&entry);
    else if (EqualsIgnoringCase(entry, name))
      candidates[3].push_back(&entry);
  }
  for (const auto& rank : candidates) {
    for (const std::string* entry : rank) {
      // An entry whose status cannot be read is passed over, as a listing
      // leaves it out.
      FindRecord record;
      if (fs->Stat(JoinPath(dir.empty() ? "." : dir, *entry), &record) != kDosOk) continue;
      if (files_only && (record.Attr & kAttrDirectory)) continue;
      return *entry;
    }
  }
  return std::string();
}

std::string SearchAlongPath(FileSystem* fs, const Environment& env,
                            std::string_view name) {
  if (name.empty() || name.find('/') != std::string_view::npos)
    return std::string();
  const std::string cwd = fs->CurrentDirectory();
  auto look_in = [&](std::string_view dir_text) -> std::string {
    const std::string dir =
        dir_text.empty() ? cwd : NormalizePath(cwd, dir_text);
    const std::string found = FindNameIgnoringCase(fs, dir, name);
    return found.empty() ? std::string() : JoinPath(dir, found);
  };
  std::string found = look_in("");
  if (!found.empty()) return found;
  const std::string path = env.Get("PATH");
  if (path.empty()) return std::string();
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    found = look_in(std::string_view(path).substr(start, end - start));
    if (!found.empty()) return found;
    start = end + 1;
  }
  return std::string();
}

}  // namespace kestra
