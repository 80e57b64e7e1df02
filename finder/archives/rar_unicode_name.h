// The Unicode name of a RAR 1.5-4 file block. When the block's flag 200h
// is set and its name field holds a zero byte, the plain name (in the
// code page of the system that packed it) stands before the zero and the
// Unicode name follows it, packed against the plain one.
#ifndef KESTRA_FINDER_ARCHIVES_RAR_UNICODE_NAME_H_
#define KESTRA_FINDER_ARCHIVES_RAR_UNICODE_NAME_H_

#include <cstddef>
#include <cstdint>
#include <span>

#include "finder/archives/archive_member.h"

namespace kestra {

/// Decodes the packed Unicode name of field (a whole name field; zero is
/// the place of its zero byte) into member's Unicode name as UTF-8, with
/// "\" as "/". The packed form: a high byte, then codes of two bits, four
/// to a flag byte (highest first), each giving the next characters:
///   0: one byte, the character's low byte, high byte 0;
///   1: one byte, with the high byte given first;
///   2: two bytes, low then high;
///   3: a length byte; below 80h, the next length + 2 characters are the
///      plain name's bytes at the same places; from 80h on, a correction
///      byte follows and the next (length & 7Fh) + 2 characters are the
///      plain bytes plus the correction (modulo 256), with the high byte.
/// A zero character ends the name; a surrogate pair gives one character.
/// Returns false, leaving no Unicode name, when the result is empty or
/// holds a surrogate without its pair; the plain name is then the only
/// one.
bool DecodeRar4UnicodeName(std::span<const uint8_t> field, size_t zero,
                           ArchiveMember* member);

}  // namespace kestra

#endif  // KESTRA_FINDER_ARCHIVES_RAR_UNICODE_NAME_H_
