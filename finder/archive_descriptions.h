// The finder's use of the description inside an archive: an archive that
// has no description text of its own shows, and is searched by, the text
// of its FILE_ID.DIZ.
#ifndef KESTRA_FINDER_ARCHIVE_DESCRIPTIONS_H_
#define KESTRA_FINDER_ARCHIVE_DESCRIPTIONS_H_

#include <string>
#include <unordered_map>

#include "finder/archives/archive_listing.h"
#include "finder/archives/block_reader.h"
#include "finder/walked_archives.h"
#include "library/descriptions/description_file.h"
#include "library/descriptions/file_record.h"
#include "library/platform/directory.h"
#include "library/text/code_page.h"
#include "library/text/text_codec.h"

namespace kestra {

/// Fills in the descriptions of one directory's archives from their
/// FILE_ID.DIZ, opening each archive at most once however many file lists
/// hold it.
class ArchiveDescriptions {
 public:
  /// pages is the run's code page setting (for DIZ texts that are not
  /// UTF-8); buffer reads the archives and its stop question ends a read.
  /// A source, when given, hands over the DIZ bytes instead of the
  /// archive files. walked, when given, keeps the walks of the archives'
  /// headers for their listing, so that an archive both described and
  /// listed is opened once.
  ArchiveDescriptions(Directory* dir, const CodePageSetting& pages,
                      BlockReader* buffer, ArchiveDizSource* source = nullptr,
                      WalkedArchives* walked = nullptr)
      : dir_(dir), pages_(pages), buffer_(buffer), source_(source), walked_(walked) {}

  /// When rec is a file of an archive kind with no description text, gives
  /// it its archive's FILE_ID.DIZ text (if any) as description, in the
  /// encoding and code page of the directory's description file (desc_file);
  /// characters that encoding cannot hold are dropped. Returns whether it
  /// did.
  bool Fill(FileRecord* rec, const DescriptionFile& desc_file);

 private:
  /// The DIZ text of the archive named name (of size listed_size, 0 when
  /// unknown), as characters; empty when it has none.
  const std::u32string& TextOf(const std::string& name, int64_t listed_size);

  Directory* dir_;
  const CodePageSetting& pages_;
  BlockReader* buffer_;
  ArchiveDizSource* source_;
  WalkedArchives* walked_;
  std::unordered_map<std::string, std::u32string> texts_;
};

}  // namespace kestra

#endif  // KESTRA_FINDER_ARCHIVE_DESCRIPTIONS_H_
