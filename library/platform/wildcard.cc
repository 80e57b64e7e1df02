#include "library/platform/wildcard.h"

#include <string>

namespace kestra {

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Matches name against a pattern of "?" and "*" with the usual greedy
// two-pointer walk: on a mismatch it goes back to the last "*" and lets it
// swallow one more character. Time is at most pattern length x name length.
bool Glob(std::string_view pattern, std::string_view name) {
  size_t p = 0, n = 0;
  size_t star = std::string_view::npos, star_n = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_n = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || Lower(pattern[p]) == Lower(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++star_n;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// Tells whether name can match a pattern that ends in the literal tail
// after its last "*": the name must end with that tail ("?" matching any
// character). A cheap test that turns most names away before the full walk.
bool TailCanMatch(std::string_view pattern, std::string_view name) {
  const size_t star = pattern.rfind('*');
  if (star == std::string_view::npos) return pattern.size() == name.size();
  const std::string_view tail = pattern.substr(star + 1);
  if (tail.size() > name.size()) return false;
  const std::string_view end = name.substr(name.size() - tail.size());
  for (size_t i = 0; i < tail.size(); ++i)
    if (tail[i] != '?' && Lower(tail[i]) != Lower(end[i])) return false;
  return true;
}

// Appends part to out, turning a run of "?" that ends the part and fills
// it to width characters into "*".
void AppendPart(std::string_view part, size_t width, std::string* out) {
  size_t run = 0;
  while (run < part.size() && part[part.size() - 1 - run] == '?') ++run;
  if (run > 0 && part.size() == width) {
    out->append(part.substr(0, part.size() - run));
    out->push_back('*');
  } else {
    out->append(part);
  }
}

// pattern with its runs of "?" that fill a part widened to "*".
std::string Widened(std::string_view pattern) {
  std::string widened;
  widened.reserve(pattern.size() + 2);
  const size_t dot = pattern.rfind('.');
  if (dot == std::string_view::npos) {
    AppendPart(pattern, 8, &widened);
  } else {
    AppendPart(pattern.substr(0, dot), 8, &widened);
    widened.push_back('.');
    AppendPart(pattern.substr(dot + 1), 3, &widened);
  }
  return widened;
}

// Whether a widened pattern takes every name.
bool TakesEveryName(std::string_view widened) {
  return widened == "*" || widened == "*.*";
}

}  // namespace

bool MatchesEveryName(std::string_view pattern) {
  // The usual patterns are answered before any widening: a walk asks for
  // every directory.
  if (TakesEveryName(pattern)) return true;
  return TakesEveryName(Widened(pattern));
}

bool MatchesPattern(std::string_view pattern, std::string_view name) {
  const std::string widened = Widened(pattern);
  if (TakesEveryName(widened)) return true;
  if (TailCanMatch(widened, name) && Glob(widened, name)) return true;
  // "name.*" also matches "name" without an extension.
  const size_t size = widened.size();
  if (size >= 2 && widened[size - 2] == '.' && widened[size - 1] == '*')
    return Glob(std::string_view(widened).substr(0, size - 2), name);
  return false;
}

}  // namespace kestra
