// The archive lister the finder installs: it runs the archive listing of
// finder/archives/ for each directory of the walk and sends its lines and
// counts to the finder's output and listing.
#ifndef KESTRA_FINDER_ARCHIVE_ADAPTER_H_
#define KESTRA_FINDER_ARCHIVE_ADAPTER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "finder/archive_lister.h"
#include "finder/archives/archive_listing.h"

namespace kestra {

class Formats;

/// The message written for an archive that cannot be opened or read; the
/// listing then goes on with the next archive.
std::string UnreadableArchiveMessage(const std::string& path);

/// Sends what the archive listing writes and counts to the finder: listing
/// lines through the pager, message lines without a pager step, members
/// counted in the listing's counters with their compressed sizes.
class FinderArchiveSink : public ArchiveListingSink {
 public:
  /// directory_text is the directory as headings show it ("/" for the
  /// root); failed archives are named from it. It must outlive the sink.
  FinderArchiveSink(Listing* listing, Output* out,
                    const std::string& directory_text);

  void ListingLine(const std::string& line) override;
  void MessageLine(const std::string& line) override;
  uint64_t DirEntryCount() const override;
  void CountMember(uint64_t compressed_size) override;
  void ArchiveFailed(const std::string& path, int code) override;

 private:
  Listing* listing_;
  Output* out_;
  const std::string& directory_text_;
  std::string last_failed_;
};

/// The ArchiveLister of a run: lists the members of each directory's LZH,
/// ZIP and ARJ archives through the run's one read buffer.
class FinderArchiveLister : public ArchiveLister {
 public:
  /// Dates, times and sizes are formatted by formats, which must outlive
  /// the lister.
  explicit FinderArchiveLister(const Formats* formats);
  ~FinderArchiveLister() override;

  void ListArchives(const ArchiveVisit& visit) override;

 private:
  const Formats* formats_;
  /// Reads through the run's buffer; made on the first visit, kept while
  /// that buffer stays the same.
  std::unique_ptr<BlockReader> reader_;
  const unsigned char* reader_block_ = nullptr;
  size_t reader_size_ = 0;
};

}  // namespace kestra

#endif  // KESTRA_FINDER_ARCHIVE_ADAPTER_H_
