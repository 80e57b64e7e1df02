// The packed data of one archive member as the own decoders read it: bytes
// front to back through the archive read buffer, never more than the
// member's packed size, and the two bit orders the old methods use.
#ifndef KESTRA_FINDER_ARCHIVES_PACKED_INPUT_H_
#define KESTRA_FINDER_ARCHIVES_PACKED_INPUT_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "finder/archives/block_reader.h"

namespace kestra {

/// How the unpacking of one member ended.
enum class UnpackResult {
  /// Every byte of the member was unpacked and its CRC-32 matched.
  kComplete,
  /// The output reached the cap before the member's end; the bytes up to
  /// the cap are sound as far as the data goes, but the CRC-32 covers the
  /// whole member and could not be checked.
  kCapped,
  /// The packed data ended early or held a code that cannot be.
  kDamaged,
  /// The member was unpacked whole but its CRC-32 differs.
  kCrcMismatch,
  /// The stop question said yes (Ctrl-C).
  kStopped,
  /// No decoder here reads the member's method, or it is encrypted.
  kUnsupported,
};

/// Whether result leaves bytes that may be shown: the whole member, or its
/// first cap bytes.
inline bool HasBytes(UnpackResult result) {
  return result == UnpackResult::kComplete || result == UnpackResult::kCapped;
}

/// The check of a member's unpacked bytes that its header gives.
enum class DataCheck {
  kCrc32,  ///< ZIP, ARJ, RAR
  kCrc16,  ///< ARC (the CRC-16 of LZH, polynomial A001h)
  kNone,   ///< tar and ISO 9660 keep none
};

/// What a decoder is told of its member besides the packed bytes.
struct PackedMember {
  /// The unpacked size the header gives.
  uint64_t Size = 0;
  /// The CRC of the unpacked bytes the header gives, of the kind Check
  /// says.
  uint32_t Crc = 0;
  DataCheck Check = DataCheck::kCrc32;
  /// ZIP's general purpose flags (implode reads its window size and
  /// whether a literal tree is present from bits 1 and 2).
  uint16_t Flags = 0;
};

/// Reads at most a given number of bytes through a BlockReader that stands
/// at the member's first packed byte. Bytes past that number read as 0 and
/// mark the input as overrun, so a decoder never reads another member's
/// data and always comes to an end.
class PackedInput {
 public:
  PackedInput(BlockReader* reader, uint64_t packed_size)
      : reader_(reader), left_(packed_size) {}

  uint8_t Byte() {
    if (left_ == 0) {
      overrun_ = true;
      return 0;
    }
    --left_;
    return reader_->ReadArchiveByte();
  }

  /// A byte beyond the packed size was asked for.
  bool Overrun() const { return overrun_; }

  /// Asks the reader's stop question; true once it said yes.
  bool Stopped() { return reader_->Stopped(); }

 private:
  BlockReader* reader_;
  uint64_t left_;
  bool overrun_ = false;
};

/// Bits taken from the low end of each byte first (ZIP's shrink, reduce
/// and implode). A read of up to 24 bits returns them with the first one
/// read in the lowest place.
class LsbBits {
 public:
  explicit LsbBits(PackedInput* in) : in_(in) {}

  uint32_t Read(int count) {
    while (held_ < count) {
      bits_ |= static_cast<uint32_t>(in_->Byte()) << held_;
      held_ += 8;
    }
    const uint32_t value = bits_ & ((1u << count) - 1);
    bits_ >>= count;
    held_ -= count;
    return value;
  }

  bool Overrun() const { return in_->Overrun(); }

 private:
  PackedInput* in_;
  uint32_t bits_ = 0;
  int held_ = 0;
};

/// Bits taken from the high end of each byte first (ARJ). Peek16 shows the
/// next 16 bits with the first one in the highest place; bytes past the
/// packed data show as 0 and count as overrun only once they are dropped
/// into.
class MsbBits {
 public:
  explicit MsbBits(PackedInput* in) : in_(in) { Fill(); }

  uint32_t Peek16() const { return (bits_ >> (held_ - 16)) & 0xFFFF; }

  void Drop(int count) {
    held_ -= count;
    consumed_ += static_cast<uint64_t>(count);
    Fill();
  }

  /// Reads up to 16 bits.
  uint32_t Read(int count) {
    if (count == 0) return 0;
    const uint32_t value = Peek16() >> (16 - count);
    Drop(count);
    return value;
  }

  /// True once a bit beyond the packed data was dropped into.
  bool Overrun() const { return consumed_ > available_; }

 private:
  void Fill() {
    while (held_ <= 24) {
      const uint8_t b = in_->Byte();
      if (!in_->Overrun()) available_ += 8;
      bits_ = (bits_ << 8) | b;
      held_ += 8;
    }
  }

  PackedInput* in_;
  uint64_t bits_ = 0;
  int held_ = 0;
  uint64_t consumed_ = 0;
  uint64_t available_ = 0;
};

/// The unpacked bytes of one member, up to a cap: the window the LZ
/// methods copy from, since nothing past the cap is ever unpacked.
class UnpackedOutput {
 public:
  /// Unpacks min(member size, cap) bytes into out (emptied first).
  UnpackedOutput(const PackedMember& member, size_t cap, std::string* out);

  /// The decoder goes on while this is false.
  bool Full() const { return out_->size() >= want_; }

  void Put(uint8_t b) {
    if (out_->size() < want_) out_->push_back(static_cast<char>(b));
  }

  /// Copies length bytes from distance bytes back (1 is the last byte);
  /// bytes before the start of the member read as 0. Stops at the cap.
  void Copy(uint64_t distance, uint64_t length);

  /// The result once the decoder stopped: stopped when the stop question
  /// said yes, else complete or a CRC mismatch (by the member's check)
  /// when every byte was
  /// unpacked, capped when the cap was reached without reading past the
  /// packed data (overrun), damaged otherwise.
  UnpackResult Finish(bool stopped, bool overrun) const;

 private:
  const PackedMember& member_;
  std::string* out_;
  size_t want_;
};

}  // namespace kestra

#endif  // KESTRA_FINDER_ARCHIVES_PACKED_INPUT_H_
