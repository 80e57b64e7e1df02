#include "finder/archives/rar_unicode_name.h"

namespace kestra {

namespace {

/// Turns UTF-16 units into UTF-8 bytes of member's Unicode name.
class Utf16Name {
 public:
  explicit Utf16Name(ArchiveMember* member) : member_(member) {
    member_->ClearUnicodeName();
  }

  /// Takes one unit; false once the name has ended (a zero unit) or
  /// cannot be a name (a lone surrogate).
  bool Put(uint32_t unit) {
    if (ended_ || broken_) return false;
    if (pending_high_ != 0) {
      if (unit < 0xDC00 || unit > 0xDFFF) {
        broken_ = true;
        return false;
      }
      Append(0x10000 + ((pending_high_ - 0xD800) << 10) + (unit - 0xDC00));
      pending_high_ = 0;
      return true;
    }
    if (unit == 0) {
      ended_ = true;
      return false;
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      pending_high_ = unit;
      return true;
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
      broken_ = true;
      return false;
    }
    Append(unit == '\\' ? '/' : unit);
    return true;
  }

  /// No more units can fit.
  bool Full() const { return member_->UnicodeCut; }

  /// Ends the name: true when it holds a character and no broken pair.
  bool Finish() {
    if (pending_high_ != 0) broken_ = true;
    if (broken_ || member_->UnicodeLength == 0) {
      member_->ClearUnicodeName();
      return false;
    }
    return true;
  }

 private:
  void Append(uint32_t c) {
    if (c < 0x80) {
      Byte(c);
    } else if (c < 0x800) {
      Byte(0xC0 | (c >> 6));
      Byte(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      Byte(0xE0 | (c >> 12));
      Byte(0x80 | ((c >> 6) & 0x3F));
      Byte(0x80 | (c & 0x3F));
    } else {
      Byte(0xF0 | (c >> 18));
      Byte(0x80 | ((c >> 12) & 0x3F));
      Byte(0x80 | ((c >> 6) & 0x3F));
      Byte(0x80 | (c & 0x3F));
    }
  }
  void Byte(uint32_t b) { member_->AppendUnicodeByte(static_cast<uint8_t>(b)); }

  ArchiveMember* member_;
  uint32_t pending_high_ = 0;
  bool ended_ = false;
  bool broken_ = false;
};

}  // namespace

bool DecodeRar4UnicodeName(std::span<const uint8_t> field, size_t zero,
                           ArchiveMember* member) {
  Utf16Name name(member);
  if (zero >= field.size()) return name.Finish();
  size_t at = zero + 1;
  const size_t end = field.size();
  // The plain byte at the place of the next character: the field's bytes
  // from its start, 0 past its end.
  size_t place = 0;
  auto plain = [&](size_t i) -> uint32_t { return i < end ? field[i] : 0; };
  if (at >= end) return name.Finish();
  const uint32_t high = field[at++] << 8;
  uint32_t flags = 0;
  int flag_bits = 0;
  bool going = true;
  while (going && at < end && !name.Full()) {
    if (flag_bits == 0) {
      flags = field[at++];
      flag_bits = 8;
      if (at >= end) break;
    }
    switch ((flags >> 6) & 3) {
      case 0:
        going = name.Put(field[at++]);
        ++place;
        break;
      case 1:
        going = name.Put(high | field[at++]);
        ++place;
        break;
      case 2:
        if (end - at < 2) {
          at = end;
          break;
        }
        going = name.Put(field[at] | (uint32_t{field[at + 1]} << 8));
        at += 2;
        ++place;
        break;
      case 3: {
        const uint32_t length = field[at++];
        if (length & 0x80) {
          if (at >= end) break;
          const uint32_t correction = field[at++];
          for (uint32_t n = (length & 0x7F) + 2; n > 0 && going && !name.Full(); --n) {
            going = name.Put(high | ((plain(place) + correction) & 0xFF));
            ++place;
          }
        } else {
          for (uint32_t n = length + 2; n > 0 && going && !name.Full(); --n) {
            going = name.Put(plain(place));
            ++place;
          }
        }
        break;
      }
    }
    flags <<= 2;
    flag_bits -= 2;
  }
  return name.Finish();
}

}  // namespace kestra
