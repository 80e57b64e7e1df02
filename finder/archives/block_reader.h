// The reading state of the archive read buffer: one block of an archive
// in memory, read byte by byte, with member data passed over by skipping.
#ifndef KESTRA_FINDER_ARCHIVES_BLOCK_READER_H_
#define KESTRA_FINDER_ARCHIVES_BLOCK_READER_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "finder/archives/archive_source.h"

namespace kestra {

/// Reads one archive at a time through a fixed block of BufferSize bytes.
/// The logical position is the offset in the file of the next byte to
/// deliver. A read fills the block only where the bytes are likely to be
/// wanted: the first read of an archive asks for kFirstRead bytes, as
/// much as its first headers usually need; reads that go on where the
/// last one ended ask for twice as much as the last, up to the whole
/// block, so headers that lie close together are read in large blocks;
/// the read after a skip or seek past more than a page of
/// member data asks for a small window, as much as the next header
/// usually needs, so a listing of stored members reads their headers and
/// not their data. Positions are 64-bit and saturate instead of wrapping, so a
/// huge skip always leaves the position past the end. Bytes at or beyond
/// the end of the file are delivered as 0. Nothing is allocated after
/// construction, and no read ever reaches beyond the block.
///
/// A stop query (the finder's Ctrl-C flag) is asked before every block
/// read and whenever a reader calls Stopped(), once per header. Once it
/// says yes the reader is stopped: the position stays past the end of any
/// file, so every reader's loop ends at its next end-of-file test, however
/// large the archive.
class BlockReader {
 public:
  /// Tells whether reading should stop now.
  using StopQuery = bool (*)();

  /// The largest block: what one allocation could give under DOS.
  static constexpr size_t kMaxBufferSize = 65500;
  /// The smallest block accepted; smaller requests are raised to it.
  static constexpr size_t kMinBufferSize = 16;
  /// What is read after a long skip: a header with a name of usual length
  /// (a whole tar header). Every byte read is copied, and the copy of bytes
  /// that are not wanted costs more than the reads of a header that
  /// proves longer.
  static constexpr size_t kSmallRead = 512;
  /// What the first read of an archive asks for: its first headers, and
  /// the whole of a file too small to be an archive.
  static constexpr size_t kFirstRead = 4096;
  /// A skip beyond the bytes read over more than this is long.
  static constexpr uint64_t kLongSkip = 4096;

  /// Allocates a block of its own, once.
  explicit BlockReader(size_t buffer_size = kMaxBufferSize);

  /// Reads through a block that the caller owns and keeps alive, such as
  /// the run's archive read buffer. size is clamped as above; a block of
  /// fewer than kMinBufferSize bytes is not used and one of its own is
  /// allocated instead.
  BlockReader(uint8_t* block, size_t size);

  BlockReader(const BlockReader&) = delete;
  BlockReader& operator=(const BlockReader&) = delete;

  /// Starts on source: reads up to first_read bytes (at most the block)
  /// from the start of the file, which tells its length, and sets the
  /// logical position to start (0, or 2 for LZH). A reader that takes
  /// whole blocks through BlockAt asks for BufferSize(), so its first
  /// block is read once.
  void Open(ArchiveSource* source, uint64_t start = 0,
            size_t first_read = kFirstRead);

  /// For a reader that takes whole blocks (a library that keeps its own
  /// position), after Open: the block of up to BufferSize bytes at pos,
  /// valid until the next read (the block Open read serves pos 0). Empty
  /// at or past the end, once stopped (the stop query is asked first), or
  /// when the read fails (the reader is then failed).
  std::span<const uint8_t> BlockAt(uint64_t pos);

  /// Delivers the next byte and advances by one.
  uint8_t ReadArchiveByte() {
    // The common case, one test: a byte of the block in memory, whose
    // position lies within the file and so cannot reach kNoPosition.
    if (block_pos_ < valid_) {
      ++position_;
      return block_[block_pos_++];
    }
    return ReadOutsideBlock();
  }

  /// Delivers the next count bytes into out, as count calls of
  /// ReadArchiveByte would, copying whole runs from the block.
  void ReadBytes(uint8_t* out, size_t count);

  /// A 16-bit little-endian field.
  uint16_t Read16() {
    const uint16_t lo = ReadArchiveByte();
    return static_cast<uint16_t>(lo | (ReadArchiveByte() << 8));
  }

  /// A 32-bit little-endian field.
  uint32_t Read32() {
    const uint32_t lo = Read16();
    return lo | (static_cast<uint32_t>(Read16()) << 16);
  }

  /// Passes over n bytes. Within the bytes read, reading simply goes on
  /// there; beyond them the next read fetches bytes at the new position,
  /// a small window when the skip passed over more than kLongSkip.
  void Skip(uint64_t n);

  /// Sets the small window read after a long skip, for a reader that can
  /// tell about how long its next header is (from the one it just read):
  /// each byte read is copied from the page cache, and over a listing of
  /// large members those copies, not the reads, are what costs. A header
  /// longer than guessed costs one more read. Clamped to 1..BufferSize();
  /// Open sets it back to kSmallRead.
  void SetSmallRead(size_t bytes) {
    small_read_ = bytes < 1 ? 1 : bytes > buffer_size_ ? buffer_size_ : bytes;
  }

  /// Moves the logical position to pos (forward or back).
  void SeekTo(uint64_t pos);

  /// The offset of the next byte to deliver.
  uint64_t Position() const { return position_; }
  /// The length of the open archive.
  uint64_t Length() const { return length_; }
  /// How many reads of the source this archive took so far, and how many
  /// bytes they asked for.
  uint64_t Reads() const { return reads_; }
  uint64_t BytesAsked() const { return bytes_asked_; }
  /// A byte beyond the last one has been asked for.
  bool PastEnd() const { return position_ > length_; }
  /// The position is at or beyond the end of the file.
  bool AtEnd() const { return position_ >= length_; }
  /// A read of the file failed; every later byte reads as 0.
  bool Failed() const { return failed_; }
  /// Marks a read that went past this reader (straight to the source) as
  /// failed, so the archive is reported as one that could not be read.
  void MarkFailed() { failed_ = true; }

  /// The size of the block.
  size_t BufferSize() const { return buffer_size_; }

  /// Sets the question asked before every block read and by Stopped();
  /// nullptr (the default) never stops.
  void SetStopQuery(StopQuery query) { stop_query_ = query; }
  /// The stop question set, for reads that go past this reader.
  StopQuery GetStopQuery() const { return stop_query_; }

  /// Asks the stop query (readers call this once per header). True once
  /// it has said yes: the reading of this archive is over.
  bool Stopped() {
    if (!stopped_ && stop_query_ != nullptr && stop_query_()) Stop();
    return stopped_;
  }

 private:
  /// The saturated position: past the end of any file.
  static constexpr uint64_t kNoPosition = UINT64_MAX;

  /// ReadArchiveByte beyond the valid bytes of the block: the next block,
  /// or a 0 at or past the end of the file.
  uint8_t ReadOutsideBlock();
  /// Reads up to want bytes at pos into the block.
  void LoadBlock(uint64_t pos, size_t want);
  /// Moves to position_, which lies outside the window, having passed over
  /// distance bytes beyond it.
  void LeaveWindow(uint64_t distance);
  void Stop();

  std::vector<uint8_t> owned_;
  uint8_t* block_ = nullptr;
  size_t buffer_size_;
  ArchiveSource* source_ = nullptr;
  // The block holds the bytes from block_start_ on: window_ of them were
  // asked for, valid_ came (fewer only at the end of the file). block_pos_
  // is the position's place in it; at window_, the next byte is read anew.
  size_t window_ = 0;
  size_t valid_ = 0;
  size_t block_pos_ = 0;
  // How much the next read asks for, and how much the read after a long
  // skip does.
  size_t next_read_ = 0;
  size_t small_read_ = kSmallRead;
  uint64_t reads_ = 0;
  uint64_t bytes_asked_ = 0;
  uint64_t block_start_ = 0;
  uint64_t position_ = 0;
  uint64_t length_ = 0;
  bool failed_ = false;
  StopQuery stop_query_ = nullptr;
  bool stopped_ = false;
};

}  // namespace kestra

#endif  // KESTRA_FINDER_ARCHIVES_BLOCK_READER_H_
