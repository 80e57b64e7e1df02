#include "library/terminal/key_decoder.h"

#include <vector>

#include "library/platform/cp437.h"
#include "library/terminal/key_codes.h"
#include "library/terminal/terminal.h"

namespace kestra {
namespace {


// The named keys of the xterm sequences.
enum class Named { kNone, kUp, kDown, kRight, kLeft, kHome, kEnd, kPgUp,
                   kPgDn, kIns, kDel, kF1 };

// DOS codes of a named key: plain, with Ctrl, with Alt.
struct NamedCodes {
  Named key;
  uint16_t plain, ctrl, alt;
};

constexpr NamedCodes kNamedCodes[] = {
    {Named::kUp, kKeyUp, kKeyCtrlUp, kKeyAltUp},
    {Named::kDown, kKeyDown, kKeyCtrlDown, kKeyAltDown},
    {Named::kRight, kKeyRight, kKeyCtrlRight, kKeyAltRight},
    {Named::kLeft, kKeyLeft, kKeyCtrlLeft, kKeyAltLeft},
    {Named::kHome, kKeyHome, kKeyCtrlHome, kKeyAltHome},
    {Named::kEnd, kKeyEnd, kKeyCtrlEnd, kKeyAltEnd},
    {Named::kPgUp, kKeyPgUp, kKeyCtrlPgUp, kKeyAltPgUp},
    {Named::kPgDn, kKeyPgDn, kKeyCtrlPgDn, kKeyAltPgDn},
    // Ctrl and Shift with Ins and Del keep the plain code; the line editor
    // tells them apart by the shift state, as the BIOS's plain read did.
    {Named::kIns, kKeyIns, kKeyIns, kKeyAltIns},
    {Named::kDel, kKeyDel, kKeyDel, kKeyAltDel},
};

// Alt scan codes of the letters a to z.
constexpr uint8_t kAltLetterScan[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// Shift state from an xterm modifier parameter (1 + bits: 1 Shift, 2 Alt,
// 4 Ctrl, 8 Meta).
uint8_t ShiftFromModifier(int modifier) {
  if (modifier < 2) return 0;
  const int bits = modifier - 1;
  uint8_t shift = 0;
  if (bits & 1) shift |= kShiftLeft;
  if (bits & (2 | 8)) shift |= kShiftAlt;
  if (bits & 4) shift |= kShiftCtrl;
  return shift;
}

// Code of function key n (1-12) with the given shift state.
uint16_t FunctionKeyCode(int n, uint8_t shift) {
  if (n >= 11) {
    const int i = n - 11;
    if (shift & kShiftCtrl) return ExtendedKey(uint8_t(ScanCode(kKeyCtrlF11) + i));
    if (shift & kShiftAlt) return ExtendedKey(uint8_t(ScanCode(kKeyAltF11) + i));
    if (shift & kShiftLeft) return ExtendedKey(uint8_t(ScanCode(kKeyShiftF11) + i));
    return ExtendedKey(uint8_t(ScanCode(kKeyF11) + i));
  }
  const int i = n - 1;
  if (shift & kShiftCtrl) return ExtendedKey(uint8_t(ScanCode(kKeyCtrlF1) + i));
  if (shift & kShiftAlt) return ExtendedKey(uint8_t(ScanCode(kKeyAltF1) + i));
  if (shift & kShiftLeft) return ExtendedKey(uint8_t(ScanCode(kKeyShiftF1) + i));
  return ExtendedKey(uint8_t(ScanCode(kKeyF1) + i));
}

void SetKey(uint16_t code, uint8_t shift, DecodedInput* out) {
  out->kind = DecodedInput::Kind::kKey;
  out->code = code;
  out->shift = shift;
}

// A named key (or function key fkey when not 0) with its modifier.
void SetNamed(Named key, int fkey, int modifier, DecodedInput* out) {
  const uint8_t shift = ShiftFromModifier(modifier);
  if (fkey > 0) {
    SetKey(FunctionKeyCode(fkey, shift), shift, out);
    return;
  }
  for (const NamedCodes& n : kNamedCodes) {
    if (n.key != key) continue;
    uint16_t code = n.plain;
    if (shift & kShiftCtrl) code = n.ctrl;
    else if (shift & kShiftAlt) code = n.alt;
    SetKey(code, shift, out);
    return;
  }
}

// The key a final letter of CSI or SS3 names; fkey set for F1-F4.
Named NamedFromLetter(char c, int* fkey) {
  *fkey = 0;
  switch (c) {
    case 'A': return Named::kUp;
    case 'B': return Named::kDown;
    case 'C': return Named::kRight;
    case 'D': return Named::kLeft;
    case 'H': return Named::kHome;
    case 'F': return Named::kEnd;
    case 'P': case 'Q': case 'R': case 'S':
      *fkey = c - 'P' + 1;
      return Named::kF1;
    default: return Named::kNone;
  }
}

// The key of "CSI n ~"; fkey set for function keys.
Named NamedFromTilde(int n, int* fkey) {
  *fkey = 0;
  switch (n) {
    case 1: case 7: return Named::kHome;
    case 2: return Named::kIns;
    case 3: return Named::kDel;
    case 4: case 8: return Named::kEnd;
    case 5: return Named::kPgUp;
    case 6: return Named::kPgDn;
    case 11: case 12: case 13: case 14: case 15: *fkey = n - 10; return Named::kF1;
    case 17: case 18: case 19: case 20: case 21: *fkey = n - 11; return Named::kF1;
    case 23: case 24: *fkey = n - 12; return Named::kF1;
    default: return Named::kNone;
  }
}

// A mouse report: b as xterm encodes buttons, at column, row.
void SetMouse(int b, int column, int row, bool release, DecodedInput* out) {
  if (b & 64) {  // the wheel: Up and Down keys
    if ((b & 3) == 0) SetKey(kKeyUp, 0, out);
    else if ((b & 3) == 1) SetKey(kKeyDown, 0, out);
    return;
  }
  out->kind = DecodedInput::Kind::kMouse;
  out->button = b & 3;
  out->motion = (b & 32) != 0;
  out->release = release || (!out->motion && out->button == 3);
  out->column = column;
  out->row = row;
}

// Decodes a control sequence after "ESC [".
size_t DecodeCsi(std::string_view bytes, bool final, DecodedInput* out) {
  size_t i = 2;
  if (i < bytes.size() && bytes[i] == '[') {  // the Linux console's F1-F5
    if (i + 1 >= bytes.size()) return final ? bytes.size() : 0;
    const char c = bytes[i + 1];
    if (c >= 'A' && c <= 'E') SetNamed(Named::kF1, c - 'A' + 1, 1, out);
    return i + 2;
  }
  if (i < bytes.size() && bytes[i] == 'M') {  // the old X10 mouse report
    if (bytes.size() < 6) return final ? bytes.size() : 0;
    const int b = (unsigned char)bytes[3] - 32;
    SetMouse(b, (unsigned char)bytes[4] - 32, (unsigned char)bytes[5] - 32,
             false, out);
    return 6;
  }
  const bool sgr_mouse = i < bytes.size() && bytes[i] == '<';
  if (sgr_mouse) ++i;
  std::vector<int> params(1, 0);
  bool had_digit = false;
  for (; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c >= '0' && c <= '9') {
      if (params.back() < 100000) params.back() = params.back() * 10 + (c - '0');
      had_digit = true;
    } else if (c == ';') {
      if (params.size() < 16) params.push_back(0);
    } else if (c >= 0x20 && c <= 0x3F) {
      // other parameter or intermediate bytes: kept out of the numbers
    } else {
      break;
    }
  }
  if (i >= bytes.size()) return final ? bytes.size() : 0;
  const char fin = bytes[i];
  const size_t used = i + 1;
  if (fin < 0x40 || fin > 0x7E) return i;  // broken: drop up to the byte
  if (sgr_mouse) {
    if ((fin == 'M' || fin == 'm') && params.size() >= 3)
      SetMouse(params[0], params[1], params[2], fin == 'm', out);
    return used;
  }
  const int modifier = params.size() >= 2 ? params[1] : 1;
  int fkey = 0;
  if (fin == '~') {
    const Named key = had_digit ? NamedFromTilde(params[0], &fkey) : Named::kNone;
    if (key != Named::kNone) SetNamed(key, fkey, modifier, out);
    return used;
  }
  if (fin == 'Z') {  // Shift-Tab
    SetKey(kKeyShiftTab, kShiftLeft, out);
    return used;
  }
  const Named key = NamedFromLetter(fin, &fkey);
  if (key != Named::kNone) SetNamed(key, fkey, modifier, out);
  return used;
}

// Decodes "ESC O x".
size_t DecodeSs3(std::string_view bytes, bool final, DecodedInput* out) {
  if (bytes.size() < 3) return final ? bytes.size() : 0;
  size_t i = 2;
  int modifier = 1;
  if (bytes[i] >= '0' && bytes[i] <= '9') {  // "ESC O 5 P" of old terminals
    modifier = bytes[i] - '0';
    ++i;
    if (i >= bytes.size()) return final ? bytes.size() : 0;
  }
  int fkey = 0;
  const Named key = NamedFromLetter(bytes[i], &fkey);
  if (key != Named::kNone) SetNamed(key, fkey, modifier, out);
  else if (bytes[i] == 'M') SetKey(kKeyEnter, 0, out);  // keypad Enter
  return i + 1;
}

// Decodes a typed UTF-8 character: its code point, with its code page 437
// byte as the key code when CP437 has it.
size_t DecodeUtf8(std::string_view bytes, bool final, DecodedInput* out) {
  const unsigned char lead = (unsigned char)bytes[0];
  size_t length;
  char32_t cp;
  if (lead >= 0xC2 && lead <= 0xDF) { length = 2; cp = lead & 0x1F; }
  else if (lead >= 0xE0 && lead <= 0xEF) { length = 3; cp = lead & 0x0F; }
  else if (lead >= 0xF0 && lead <= 0xF4) { length = 4; cp = lead & 0x07; }
  else return 1;  // not a lead byte: dropped
  for (size_t k = 1; k < length; ++k) {
    if (k >= bytes.size()) return final ? bytes.size() : 0;
    const unsigned char c = (unsigned char)bytes[k];
    if ((c & 0xC0) != 0x80) return k;  // broken: drop what was read
    cp = (cp << 6) | (c & 0x3F);
  }
  // A glyph of a byte below 20h (a typed or pasted ♪ or ←) is a
  // character that no description takes, never the key of that byte.
  const int b = UnicodeToCp437(cp);
  if (b >= kFirstPrintable && b <= 0xFF) {
    SetKey(uint16_t(b), 0, out);
    out->character = cp;
  } else if (b < 0 && cp >= 0xA0 && (cp < 0xD800 || cp > 0xDFFF)) {
    // Neither a C1 control nor a surrogate (which no valid UTF-8 gives).
    SetKey(kKeyTypedChar, 0, out);
    out->character = cp;
  }
  return length;
}

}  // namespace

size_t DecodeInput(std::string_view bytes, bool final, DecodedInput* out) {
  *out = DecodedInput();
  if (bytes.empty()) return 0;
  const unsigned char c = (unsigned char)bytes[0];
  if (c == kCharEsc) {
    if (bytes.size() == 1) {
      if (!final) return 0;
      SetKey(kKeyEsc, 0, out);
      return 1;
    }
    const char next = bytes[1];
    if (next == '[') return DecodeCsi(bytes, final, out);
    if (next == 'O') return DecodeSs3(bytes, final, out);
    if (next >= 'a' && next <= 'z') {
      SetKey(ExtendedKey(kAltLetterScan[next - 'a']), kShiftAlt, out);
      return 2;
    }
    if (next >= 'A' && next <= 'Z') {
      SetKey(ExtendedKey(kAltLetterScan[next - 'A']), kShiftAlt | kShiftLeft, out);
      return 2;
    }
    if (next >= '1' && next <= '9') {
      SetKey(ExtendedKey(uint8_t(ScanCode(kKeyAlt1) + next - '1')), kShiftAlt, out);
      return 2;
    }
    if (next == '0') {
      SetKey(kKeyAlt0, kShiftAlt, out);
      return 2;
    }
    SetKey(kKeyEsc, 0, out);  // ESC, and the next byte on its own
    return 1;
  }
  if (c == kCharDelete || c == kCharBackspace) {
    SetKey(kKeyBackspace, 0, out);
    return 1;
  }
  if (c == kCharEnter) {
    SetKey(kKeyEnter, 0, out);
    return 1;
  }
  if (c == 0x00) return 1;
  if (c < 0x80) {
    SetKey(c, 0, out);
    return 1;
  }
  return DecodeUtf8(bytes, final, out);
}

}  // namespace kestra
