#include "finder/archive_descriptions.h"

#include <memory>
#include <optional>

#include "finder/archives/archive_diz.h"
#include "library/platform/dos_types.h"
#include "library/text/diz_text.h"

namespace kestra {

bool ArchiveDescriptions::Fill(FileRecord* rec, const DescriptionFile& desc_file) {
  const TextEncoding encoding = desc_file.encoding;
  const CodePage& page = *desc_file.code_page;
  if (rec->IsDir || (rec->Attr & kAttrDirectory) != 0 || !rec->GetDesc().empty())
    return false;
  const std::string name = rec->FullName();
  if (!DizArchiveKind(name)) return false;
  const std::u32string& text = TextOf(name, rec->Size);
  if (text.empty()) return false;
  const std::optional<std::string> bytes =
      EncodeText(HeldChars(text, encoding, page), encoding, page);
  if (!bytes || bytes->empty()) return false;
  rec->AssignDesc(*bytes, encoding);
  return true;
}

namespace {

/// The smallest archive of any kind that can hold a description of one
/// byte: an ARC header of the oldest form (25 bytes, the name inside it,
/// no second size) and that byte. Every other kind needs more (a ZIP 39
/// bytes, an LZH 33, a tar 1,024).
constexpr int64_t kLeastDescribedArchive = 26;

}  // namespace

const std::u32string& ArchiveDescriptions::TextOf(const std::string& name,
                                                  int64_t listed_size) {
  auto known = texts_.find(name);
  if (known != texts_.end()) return known->second;
  std::u32string& text = texts_[name];
  if (source_ != nullptr) {
    std::string bytes;
    if (source_->Read(dir_, name, &bytes)) text = DizText(bytes, pages_);
    return text;
  }
  const std::optional<ArchiveKind> kind = DizArchiveKind(name);
  // A file whose listed size is too small for any archive with a
  // description is not opened (a size of 0 may be one not listed).
  if (!kind || (listed_size > 0 && listed_size < kLeastDescribedArchive)) return text;
  std::unique_ptr<RandomAccessFile> source;
  // Opened as the archive listing opens it: no status read of its own.
  if (dir_->OpenListedFile(name, listed_size, &source) != kDosOk) {
    if (walked_ != nullptr) walked_->Unopenable(name, *kind);
    return text;
  }
  ArchiveVisitor* walk = walked_ != nullptr ? walked_->Begin(name, *kind) : nullptr;
  std::string bytes;
  bool walk_failed = false;
  if (ReadArchiveDiz(*kind, source.get(), buffer_, &bytes, walk, &walk_failed)) {
    text = DizText(bytes, pages_);
  }
  const bool close_failed = source->Close() != kDosOk;
  if (walk != nullptr) walked_->End(buffer_->Stopped(), walk_failed || close_failed);
  return text;
}

}  // namespace kestra
