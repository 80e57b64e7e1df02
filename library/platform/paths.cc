#include "library/platform/paths.h"

#include <vector>

#include "library/text_helpers.h"

namespace kestra {

void SplitName(std::string_view name, std::string* base, std::string* ext) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || name == "..") {
    base->assign(name);
    ext->clear();
    return;
  }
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
  std::string result(dir);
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

std::string WithoutTrailingSlash(std::string_view dir) {
  while (!dir.empty() && dir.back() == '/') dir.remove_suffix(1);
  return std::string(dir);
}

std::string DisplayDirectory(std::string_view dir) {
  std::string text = WithoutTrailingSlash(dir);
  if (text.empty()) return "/";
  return text;
}

std::string FindNameIgnoringCase(FileSystem* fs, const std::string& dir,
                                 std::string_view name, bool files_only) {
  if (name.empty()) return std::string();
  std::vector<FindRecord> entries;
  if (fs->ListDirectory(dir, &entries) != kDosOk) return std::string();
  const std::string upper = UpperCopy(name);
  const std::string lower = LowerCopy(name);
  // 0 exact, 1 upper case, 2 lower case, 3 any other case.
  int best_rank = 4;
  const FindRecord* best = nullptr;
  for (const FindRecord& entry : entries) {
    if (files_only && (entry.Attr & kAttrDirectory)) continue;
    if (entry.Name.size() != name.size()) continue;
    int rank;
    if (entry.Name == name) {
      rank = 0;
    } else if (entry.Name == upper) {
      rank = 1;
    } else if (entry.Name == lower) {
      rank = 2;
    } else if (EqualsIgnoringCase(entry.Name, name)) {
      rank = 3;
    } else {
      continue;
    }
    if (rank < best_rank) {
      best_rank = rank;
      best = &entry;
      if (rank == 0) break;
    }
  }
  return best ? best->Name : std::string();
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
