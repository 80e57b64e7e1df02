/*
 * Lets the finder run the archive listing for one directory at a time. FinderArchiveLister turns a
 * visit's finder options and listing widths into ArchiveListOptions. It then calls
 * kestra::ListArchives with a FinderArchiveSink, which sends lines to Output and member counts to
 * Listing. One BlockReader is kept over the run's shared buffer and rebuilt only when that
 * buffer's address or size changes.
 */
#include "finder/archive_adapter.h"

#include <limits>
#include <string_view>
#include <vector>

#include "finder/finder_options.h"
#include "finder/listing.h"
#include "finder/output.h"
#include "library/platform/break_flag.h"
#include "library/platform/paths.h"
#include "library/text_helpers.h"

namespace kestra {


std::string UnreadableArchiveMessage(const std::string& path) {
  return "Unable to read archive " + path;
}

FinderArchiveSink::FinderArchiveSink(Listing* listing, Output* out,
                                     const std::string& directory_text)
    : listing_(listing), out_(out), directory_text_(directory_text) {}

void FinderArchiveSink::ListingLine(const std::string& line) {
  out_->ListLine(line);
}

void FinderArchiveSink::MessageLine(const std::string& line) {
  out_->WriteLine(line);
}

uint64_t FinderArchiveSink::DirEntryCount() const {
  return listing_->DirEntryCount;
}

void FinderArchiveSink::CountMember(uint64_t compressed_size) {
  constexpr uint64_t kMax = std::numeric_limits<int64_t>::max();
  // Sizes above the largest int64_t are clamped before the signed cast, so a huge size is never
  // counted as negative: 2^63 is counted as 2^63-1.
  listing_->Count(static_cast<int64_t>(compressed_size > kMax ? kMax
                                                              : compressed_size));
}

void FinderArchiveSink::ArchiveFailed(const std::string& path, int code) {
  (void)code;
  // A failed read followed by a failed close names the archive once.
  if (path == last_failed_) return;
  // Remembering only the last failed path drops repeats that come one after another; the same path
  // failing again after another archive has failed is reported again.
  last_failed_ = path;
  std::string_view name = path;
  // A name left with no slash is shown under the directory text, adding "/" only when needed:
  // "./a.zip" in "/games" shows "/games/a.zip", and in "/" shows "/a.zip".
  if (name.substr(0, 2) == "./") name.remove_prefix(2);
  std::string shown(name);
  if (name.find('/') == std::string_view::npos) {
    shown = directory_text_;
    if (shown.empty() || shown.back() != '/') shown += '/';
    shown += name;
  }
  out_->MessageLine(UnreadableArchiveMessage(shown));
}

FinderArchiveLister::FinderArchiveLister(const Formats* formats)
    : formats_(formats) {}

FinderArchiveLister::~FinderArchiveLister() = default;

void FinderArchiveLister::ListArchives(const ArchiveVisit& visit) {
  // With no buffer, or one never allocated (size 0), no archive can be read, so nothing is listed.
  if (visit.buffer == nullptr || visit.buffer->BufferSize == 0) return;
  // The run's one buffer is read in place, never copied.
  if (reader_ == nullptr || reader_block_ != visit.buffer->block.data() ||
      reader_size_ != visit.buffer->BufferSize) {
    // After a Release and Allocate the block may move or change size, and a reader over the old
    // block would read freed memory.
    reader_ = std::make_unique<BlockReader>(visit.buffer->block.data(),
                                            visit.buffer->BufferSize);
    reader_block_ = visit.buffer->block.data();
    reader_size_ = visit.buffer->BufferSize;
    // Ctrl-C stops the reading of an archive, however large, at its next
    // header or block.
    reader_->SetStopQuery(&BreakRequested);
  }

  const FinderOptions& opts = *visit.options;
  ArchiveListOptions options;
  options.Patterns = *visit.patterns;
  options.Filter.DescSearchEmpty = opts.DescSearch.empty();
  options.Filter.AttrFilter = opts.AttrFilter;
  options.Filter.AttrWanted = opts.AttrWanted;
  options.BareListing = visit.listing->bare();
  options.SearchLzh = opts.SearchLzh;
  options.SearchZip = opts.SearchZip;
  options.SearchArj = opts.SearchArj;
  options.formats = formats_;
  options.Widths.DateWidth = visit.listing->widths().DateWidth;
  options.Widths.TimeWidth = visit.listing->widths().TimeWidth;

  // The sink keeps a reference to directory_text, so this local must outlive it; both live until
  // ListArchives returns.
  const std::string directory_text =
      visit.directory.empty() ? std::string("/") : visit.directory;
  FinderArchiveSink sink(visit.listing, visit.out, directory_text);
  kestra::ListArchives(visit.dir, *visit.entries, directory_text, options,
                       reader_.get(), &sink);
  // A break that stopped the reading ends the run here, before anything
  // else is written.
  visit.out->CheckBreak();
}

}  // namespace kestra
