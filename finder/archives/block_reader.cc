#include "finder/archives/block_reader.h"

namespace kestra {

namespace {

size_t ClampBufferSize(size_t size) {
  return size < BlockReader::kMinBufferSize   ? BlockReader::kMinBufferSize
         : size > BlockReader::kMaxBufferSize ? BlockReader::kMaxBufferSize
                                              : size;
}

}  // namespace

BlockReader::BlockReader(size_t buffer_size)
    : buffer_size_(ClampBufferSize(buffer_size)) {
  owned_.resize(buffer_size_);
  block_ = owned_.data();
}

BlockReader::BlockReader(uint8_t* block, size_t size)
    : buffer_size_(ClampBufferSize(size)) {
  if (block != nullptr && size >= kMinBufferSize) {
    block_ = block;
  } else {
    owned_.resize(buffer_size_);
    block_ = owned_.data();
  }
}

void BlockReader::Open(ArchiveSource* source, uint64_t start) {
  source_ = source;
  length_ = source->Length();
  failed_ = false;
  stopped_ = false;
  LoadBlock(0);
  if (stopped_) return;
  if (start > buffer_size_) start = buffer_size_;
  block_pos_ = static_cast<size_t>(start);
  position_ = start;
}

uint8_t BlockReader::ReadOutsideBlock() {
  if (block_pos_ >= buffer_size_) LoadBlock(position_);
  const uint8_t b = block_pos_ < valid_ ? block_[block_pos_] : 0;
  ++block_pos_;
  if (position_ != kNoPosition) ++position_;
  return b;
}

void BlockReader::Stop() {
  stopped_ = true;
  position_ = kNoPosition;
  block_pos_ = buffer_size_;
  valid_ = 0;
}

void BlockReader::LoadBlock(uint64_t pos) {
  block_start_ = pos;
  block_pos_ = 0;
  valid_ = 0;
  if (Stopped()) {
    // Within one block of zeros the next read comes back here.
    block_pos_ = 0;
    return;
  }
  if (failed_ || source_ == nullptr || pos >= length_) return;
  const int64_t n = source_->ReadAt(pos, block_, buffer_size_);
  if (n < 0) {
    failed_ = true;
    return;
  }
  valid_ = static_cast<size_t>(n) < buffer_size_ ? static_cast<size_t>(n)
                                                 : buffer_size_;
}

void BlockReader::Skip(uint64_t n) {
  position_ = n > kNoPosition - position_ ? kNoPosition : position_ + n;
  if (n <= buffer_size_ - block_pos_) {
    block_pos_ += static_cast<size_t>(n);
  } else {
    block_pos_ = buffer_size_;  // the next read fetches the block at position_
  }
}

void BlockReader::SeekTo(uint64_t pos) {
  if (stopped_) return;  // a stopped reader stays past the end
  position_ = pos;
  if (pos >= block_start_ && pos - block_start_ <= buffer_size_) {
    block_pos_ = static_cast<size_t>(pos - block_start_);
  } else {
    block_pos_ = buffer_size_;
  }
}

}  // namespace kestra
