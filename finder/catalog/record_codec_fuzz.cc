// Fuzz target for the catalog's blobs: a damaged or hostile catalog hands
// any bytes to the decoders, and to the index's reading of recorded
// texts and members. Seeds: record_codec_fuzz_corpus/.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "finder/catalog/directory_index.h"
#include "finder/catalog/gram_index.h"
#include "finder/catalog/record_codec.h"

namespace {

// Checks what a replay hands over against the record's limits.
class Checker : public kestra::ArchiveVisitor {
 public:
  void Member(const kestra::ArchiveMember& m) override {
    if (m.StoredLength > kestra::kMaxMemberName || m.UnicodeLength > kestra::kMaxMemberName)
      __builtin_trap();
  }
  void Message(std::string_view) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view blob(reinterpret_cast<const char*>(data), size);
  std::vector<kestra::FindRecord> entries;
  if (kestra::DecodeEntries(blob, &entries)) {
    // What decodes encodes back to the same bytes.
    std::string again;
    kestra::EncodeEntries(entries, &again);
    std::vector<kestra::FindRecord> twice;
    if (!kestra::DecodeEntries(again, &twice) || twice != entries) __builtin_trap();
  }
  Checker checker;
  kestra::ReplayArchive(blob, &checker);
  kestra::CountMembers(blob);

  // A directory list of the index: ascending ids that encode back to
  // the same ids.
  std::vector<int64_t> ids;
  if (kestra::DecodePostings(blob, &ids)) {
    for (size_t i = 1; i < ids.size(); ++i)
      if (ids[i] <= ids[i - 1]) __builtin_trap();
    std::string again;
    kestra::EncodePostings(ids, &again);
    std::vector<int64_t> twice;
    if (!kestra::DecodePostings(again, &twice) || twice != ids) __builtin_trap();
  }

  // The same bytes as a description file, a FILE_ID.DIZ and an archive's
  // members, indexed.
  // One indexer for every input, as a recording keeps one for every
  // directory: what one input leaves must not spoil the next.
  static kestra::DirectoryIndexer indexer;
  indexer.Reset();
  kestra::DirectoryRow row;
  row.desc_name = "DESCRIPT.ION";
  row.desc_bytes.assign(blob);
  indexer.Directory(row, entries);
  kestra::DizRow diz;
  diz.found = true;
  diz.bytes.assign(blob);
  indexer.Diz(diz);
  kestra::ArchiveRow archive;
  archive.members.assign(blob);
  indexer.Archive("a.zip/b.rar", archive);
  indexer.grams();
  return 0;
}
