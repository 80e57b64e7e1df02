#include "finder/archives/packed_input.h"

#include "finder/archives/archive_crc.h"

namespace kestra {

UnpackedOutput::UnpackedOutput(const PackedMember& member, size_t cap,
                               std::string* out)
    : member_(member), out_(out),
      want_(member.Size < cap ? static_cast<size_t>(member.Size) : cap) {
  out_->clear();
  out_->reserve(want_);
}

void UnpackedOutput::Copy(uint64_t distance, uint64_t length) {
  while (length > 0 && out_->size() < want_) {
    const size_t pos = out_->size();
    const char b = distance <= pos ? (*out_)[pos - distance] : '\0';
    out_->push_back(b);
    --length;
  }
}

UnpackResult UnpackedOutput::Finish(bool stopped, bool overrun) const {
  if (stopped) return UnpackResult::kStopped;
  if (out_->size() == member_.Size) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(out_->data());
    bool holds = true;
    switch (member_.Check) {
      case DataCheck::kCrc32: {
        Crc32 crc;
        crc.Add(bytes, out_->size());
        holds = crc.Value() == member_.Crc;
        break;
      }
      case DataCheck::kCrc16: {
        Crc16 crc;
        for (size_t i = 0; i < out_->size(); ++i) crc.Add(bytes[i]);
        holds = crc.Value() == member_.Crc;
        break;
      }
      case DataCheck::kNone:
        break;
    }
    return holds ? UnpackResult::kComplete : UnpackResult::kCrcMismatch;
  }
  return out_->size() >= want_ && !overrun ? UnpackResult::kCapped
                                          : UnpackResult::kDamaged;
}

}  // namespace kestra
