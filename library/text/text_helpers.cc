/*
 * Byte-string helpers that treat only ASCII letters, blanks and tabs specially; every other byte,
 * 80h-FFh included, passes through unchanged. EqualsIgnoringCase compares eight bytes per step
 * with LowerAsciiWord and finishes byte by byte.
 */
#include "library/text/text_helpers.h"

#include <cstring>

namespace kestra {

std::string FillStr(char c, size_t count) { return std::string(count, c); }

char LoCase(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

char UpCase(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

std::string LowerCopy(std::string_view s) {
  std::string out(s);
  LowerInPlace(&out);
  return out;
}

void LowerInPlace(std::string* s) {
  for (char& c : *s) c = LoCase(c);
}

std::string UpperCopy(std::string_view s) {
  std::string out(s);
  UpperInPlace(&out);
  return out;
}

void UpperInPlace(std::string* s) {
  for (char& c : *s) c = UpCase(c);
}

static bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

void TrimLeft(std::string* s) {
  size_t i = 0;
  while (i < s->size() && IsBlankOrTab((*s)[i])) ++i;
  s->erase(0, i);
}

void TrimRight(std::string* s) {
  size_t n = s->size();
  while (n > 0 && IsBlankOrTab((*s)[n - 1])) --n;
  s->resize(n);
}

// Trimming the right first leaves fewer bytes to shift when the left is erased.
void Trim(std::string* s) {
  TrimRight(s);
  TrimLeft(s);
}

std::string_view Stripped(std::string_view s) {
  while (!s.empty() && IsBlankOrTab(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlankOrTab(s.back())) s.remove_suffix(1);
  return s;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  size_t i = 0;
  // Eight bytes at a time, lowered only when they differ.
  for (; i + 8 <= a.size(); i += 8) {
    uint64_t x;
    uint64_t y;
    // memcpy reads unaligned bytes without breaking aliasing rules; words that are already equal
    // skip the lowering.
    std::memcpy(&x, a.data() + i, sizeof x);
    std::memcpy(&y, b.data() + i, sizeof y);
    if (x != y && LowerAsciiWord(x) != LowerAsciiWord(y)) return false;
  }
  // This handles up to seven trailing bytes; a 20-byte text does two words here, then four bytes.
  for (; i < a.size(); ++i)
    if (LoCase(a[i]) != LoCase(b[i])) return false;
  return true;
}

// substr clamps n to the size, so a shorter s is copied whole; n counts bytes, not characters.
std::string CutTo(std::string_view s, size_t n) {
  return std::string(s.substr(0, n));
}

}  // namespace kestra
