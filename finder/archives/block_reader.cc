#include "finder/archives/block_reader.h"

#include <cstring>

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

void BlockReader::Open(ArchiveSource* source, uint64_t start, size_t first_read) {
  source_ = source;
  small_read_ = kSmallRead;
  failed_ = false;
  stopped_ = false;
  reads_ = 0;
  bytes_asked_ = 0;
  length_ = 0;
  block_start_ = 0;
  block_pos_ = 0;
  valid_ = 0;
  window_ = first_read < 1 ? 1 : first_read > buffer_size_ ? buffer_size_ : first_read;
  next_read_ = window_ > buffer_size_ / 2 ? buffer_size_ : 2 * window_;
  position_ = 0;
  if (Stopped()) return;
  // The first read also tells the length, so a small file costs no more.
  ++reads_;
  bytes_asked_ += window_;
  const int64_t n = source->ReadStart(block_, window_, &length_);
  if (n < 0) {
    failed_ = true;
  } else {
    valid_ = static_cast<size_t>(n) < window_ ? static_cast<size_t>(n) : window_;
  }
  // A start beyond the first window is read where it lies.
  if (start > window_) {
    position_ = start;
    LeaveWindow(start - window_);
    return;
  }
  block_pos_ = static_cast<size_t>(start);
  position_ = start;
}

std::span<const uint8_t> BlockReader::BlockAt(uint64_t pos) {
  if (Stopped()) return {};
  // The whole block Open read serves a first read at its start.
  if (!(pos == block_start_ && window_ == buffer_size_ && valid_ > 0))
    LoadBlock(pos, buffer_size_);
  // The byte reads go on at the block's start.
  block_pos_ = 0;
  position_ = stopped_ ? kNoPosition : pos;
  return std::span<const uint8_t>(block_, stopped_ || failed_ ? 0 : valid_);
}

uint8_t BlockReader::ReadOutsideBlock() {
  if (block_pos_ >= window_) LoadBlock(position_, next_read_);
  const uint8_t b = block_pos_ < valid_ ? block_[block_pos_] : 0;
  ++block_pos_;
  if (position_ != kNoPosition) ++position_;
  return b;
}

void BlockReader::ReadBytes(uint8_t* out, size_t count) {
  while (count > 0) {
    if (block_pos_ < valid_) {
      // Bytes of the block lie within the file, as in ReadArchiveByte.
      const size_t run = count < valid_ - block_pos_ ? count : valid_ - block_pos_;
      std::memcpy(out, block_ + block_pos_, run);
      block_pos_ += run;
      position_ += run;
      out += run;
      count -= run;
    } else {
      *out++ = ReadOutsideBlock();
      --count;
    }
  }
}

void BlockReader::Stop() {
  stopped_ = true;
  position_ = kNoPosition;
  window_ = buffer_size_;
  block_pos_ = window_;
  valid_ = 0;
}

void BlockReader::LoadBlock(uint64_t pos, size_t want) {
  block_start_ = pos;
  block_pos_ = 0;
  valid_ = 0;
  window_ = want < 1 ? 1 : want > buffer_size_ ? buffer_size_ : want;
  // Reading on from the end of this window asks for twice as much.
  next_read_ = window_ > buffer_size_ / 2 ? buffer_size_ : 2 * window_;
  if (Stopped()) {
    // Within one block of zeros the next read comes back here.
    block_pos_ = 0;
    return;
  }
  if (failed_ || source_ == nullptr || pos >= length_) return;
  ++reads_;
  bytes_asked_ += window_;
  const int64_t n = source_->ReadAt(pos, block_, window_);
  if (n < 0) {
    failed_ = true;
    return;
  }
  valid_ = static_cast<size_t>(n) < window_ ? static_cast<size_t>(n) : window_;
}

void BlockReader::LeaveWindow(uint64_t distance) {
  block_pos_ = window_;  // the next read fetches bytes at position_
  // Past a long stretch of member data, the next header is what is wanted.
  if (distance > kLongSkip)
    next_read_ = small_read_ < buffer_size_ ? small_read_ : buffer_size_;
}

void BlockReader::Skip(uint64_t n) {
  position_ = n > kNoPosition - position_ ? kNoPosition : position_ + n;
  const size_t left = window_ - block_pos_;
  if (n <= left) {
    block_pos_ += static_cast<size_t>(n);
  } else {
    LeaveWindow(n - left);
  }
}

void BlockReader::SeekTo(uint64_t pos) {
  if (stopped_) return;  // a stopped reader stays past the end
  position_ = pos;
  if (pos >= block_start_ && pos - block_start_ <= window_) {
    block_pos_ = static_cast<size_t>(pos - block_start_);
  } else {
    const uint64_t window_end = block_start_ + window_;
    LeaveWindow(pos > window_end ? pos - window_end : block_start_ - pos);
  }
}

}  // namespace kestra
