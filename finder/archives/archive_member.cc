#include "finder/archives/archive_member.h"

#include "library/text/utf8.h"

namespace kestra {

namespace {

// The bytes a UTF-8 sequence with lead byte b takes (0 for a byte that
// leads none).
size_t SequenceLength(unsigned char b) {
  if (b >= 0xF0 && b <= 0xF4) return 4;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xC2 && b <= 0xDF) return 2;
  return 0;
}

}  // namespace

bool IsUtf8MemberName(std::string_view name, bool cut) {
  if (IsValidUtf8(name)) return true;
  if (!cut) return false;
  // Back over at most three continuation bytes to the lead byte of the
  // last sequence; it is the cut's when it needs more bytes than are left.
  size_t lead = name.size();
  for (size_t back = 0; back < 3 && lead > 0; ++back) {
    const unsigned char b = static_cast<unsigned char>(name[lead - 1]);
    --lead;
    if ((b & 0xC0) != 0x80) break;
  }
  if (lead == name.size()) return false;
  const size_t needed =
      SequenceLength(static_cast<unsigned char>(name[lead]));
  if (needed <= name.size() - lead) return false;
  return IsValidUtf8(name.substr(0, lead));
}

}  // namespace kestra
