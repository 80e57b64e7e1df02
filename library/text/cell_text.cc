#include "library/text/cell_text.h"

#include <cstdint>
#include <cstring>

#include "library/text/char_width.h"

namespace kestra {

namespace {

// How many of text's first characters CutToCells keeps, and whether a wide
// character straddles the end right after them.
struct Cut {
  size_t count = 0;
  size_t cells = 0;
  bool straddles = false;
};

Cut CutPoint(std::u32string_view text, size_t cells) {
  Cut cut;
  while (cut.count < text.size()) {
    const size_t width = size_t(CharWidth(text[cut.count]));
    if (cut.cells + width > cells) {
      cut.straddles = cut.cells < cells;
      break;
    }
    cut.cells += width;
    ++cut.count;
  }
  return cut;
}

}  // namespace

bool IsPrintableAscii(std::string_view bytes) {
  // Eight bytes at a time: a word holds a byte below 20h when subtracting
  // 20h from every byte borrows into a byte whose top bit was clear, and a
  // byte above 7Eh when adding 01h to every byte sets a top bit (or the
  // top bit was set already).
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kTops = 0x8080808080808080ull;
  const char* p = bytes.data();
  size_t n = bytes.size();
  while (n >= 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    if (((word - kOnes * 0x20) & ~word & kTops) != 0) return false;
    if (((word + kOnes * 0x01) | word) & kTops) return false;
    p += 8;
    n -= 8;
  }
  for (; n > 0; ++p, --n) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

size_t CellWidth(std::u32string_view text) {
  size_t cells = 0;
  for (char32_t c : text) cells += size_t(CharWidth(c));
  return cells;
}

std::u32string CutToCells(std::u32string_view text, size_t cells) {
  const Cut cut = CutPoint(text, cells);
  std::u32string out(text.substr(0, cut.count));
  if (cut.straddles) out.push_back(U' ');
  return out;
}

std::u32string PadToCells(std::u32string_view text, size_t cells,
                          Align align) {
  std::u32string out = CutToCells(text, cells);
  const size_t blanks = cells - CellWidth(out);
  out.insert(align == Align::kLeft ? out.size() : 0, blanks, U' ');
  return out;
}

std::u32string ShortenToCells(std::u32string_view text, size_t cells) {
  if (cells == 0) return std::u32string();
  if (CellWidth(text) <= cells) return std::u32string(text);
  const Cut cut = CutPoint(text, cells - 1);
  std::u32string out(text.substr(0, cut.count));
  out.push_back(U'~');
  out.append(cells - 1 - cut.cells, U' ');
  return out;
}

std::string ShowName(std::string_view name, const CodePage& page, size_t cells) {
  if (IsPrintableAscii(name)) {
    if (name.size() <= cells) return std::string(name);
    if (cells == 0) return std::string();
    std::string shown(name.substr(0, cells));
    shown.back() = '~';
    return shown;
  }
  return ToDisplayUtf8(ShortenToCells(DecodeName(name, page), cells));
}

std::string ShowNameField(std::string_view name, const CodePage& page,
                          size_t cells, Align align) {
  if (IsPrintableAscii(name)) {
    std::string shown = ShowName(name, page, cells);
    shown.insert(align == Align::kLeft ? shown.size() : 0,
                 cells - shown.size(), ' ');
    return shown;
  }
  return ToDisplayUtf8(
      PadToCells(ShortenToCells(DecodeName(name, page), cells), cells, align));
}

namespace {

// Whether bytes cut to cells cells are its first cells bytes as they
// stand: those are printable ASCII, and the byte after them is ASCII too,
// not the start of a mark of zero width that would stay with the last.
bool CutsAsAscii(std::string_view bytes, size_t cells) {
  if (bytes.size() > cells && static_cast<unsigned char>(bytes[cells]) >= 0x80)
    return false;
  return IsPrintableAscii(bytes.substr(0, cells));
}

}  // namespace

std::string ShowText(std::string_view bytes, TextEncoding encoding,
                     const CodePage& page, size_t cells) {
  if (CutsAsAscii(bytes, cells)) return std::string(bytes.substr(0, cells));
  return ToDisplayUtf8(CutToCells(DecodeText(bytes, encoding, page), cells));
}

std::string ShowPadded(std::string_view bytes, TextEncoding encoding,
                       const CodePage& page, size_t cells, Align align) {
  if (CutsAsAscii(bytes, cells)) {
    std::string out(bytes.substr(0, cells));
    if (align == Align::kRight)
      out.insert(0, cells - out.size(), ' ');
    else
      out.resize(cells, ' ');
    return out;
  }
  return ToDisplayUtf8(PadToCells(DecodeText(bytes, encoding, page), cells, align));
}

bool NextScreenCell(std::u32string_view text, size_t* i, int columnsLeft,
                    ScreenCell* cell) {
  while (*i < text.size()) {
    const char32_t c = text[(*i)++];
    const int width = CharWidth(c);
    if (width == 0) continue;  // a mark with no character before it
    cell->shown[0] = DisplayChar(c);
    cell->count = 1;
    cell->width = width;
    for (; *i < text.size() && CharWidth(text[*i]) == 0; ++*i)
      if (cell->count <= ScreenCell::kMostMarks) cell->shown[cell->count++] = DisplayChar(text[*i]);
    if (width == 2 && columnsLeft < 2) {
      cell->shown[0] = U' ';
      cell->count = 1;
      cell->width = 1;
    }
    return true;
  }
  return false;
}

}  // namespace kestra
