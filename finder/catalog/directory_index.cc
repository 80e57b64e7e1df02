#include "finder/catalog/directory_index.h"

#include "finder/archives/archive_listing.h"
#include "finder/catalog/record_codec.h"
#include "library/descriptions/description_file.h"
#include "library/descriptions/file_list.h"
#include "library/text/code_page.h"
#include "library/text/diz_text.h"
#include "library/text/utf16.h"

namespace kestra {

namespace {

// Hands the names of an archive's members to the grams; a message the
// walk writes whatever matches makes the directory noisy.
class MemberGrams : public ArchiveVisitor {
 public:
  MemberGrams(std::vector<Gram>* grams, int* noisy, int bit)
      : grams_(grams), noisy_(noisy), bit_(bit) {}
  void Member(const ArchiveMember& member) override {
    AddNameGrams(member.Name(), grams_);
    AddNameGrams(member.Unicode(), grams_);
  }
  void Message(std::string_view line) override {
    (void)line;
    *noisy_ |= bit_;
  }

 private:
  std::vector<Gram>* grams_;
  int* noisy_;
  int bit_;
};

// Whether a line of text (ended by CR or LF) is longer than a line the
// description reader takes whole.
bool HasLongLine(std::string_view text) {
  size_t run = 0;
  for (char c : text) {
    run = (c == '\r' || c == '\n') ? 0 : run + 1;
    if (run > kMaxDescLine) return true;
  }
  return false;
}

}  // namespace

void DirectoryIndexer::Reset() {
  grams_.clear();
  noisy_ = 0;
  unique_ = false;
}

void DirectoryIndexer::Directory(const DirectoryRow& row,
                                 const std::vector<FindRecord>& entries) {
  // A directory that could not be opened or listed is reported.
  if (row.open_code != kDosOk || row.list_code != kDosOk) noisy_ |= kNoisyAlways;
  // One too large for a file list is warned about.
  if (entries.size() >= size_t(kMaxListCapacity)) noisy_ |= kNoisyAlways;
  for (const FindRecord& entry : entries) AddNameGrams(entry.Name, &grams_);
  if (row.desc_name.empty()) return;
  // A description file that could not be read is reported, and one with
  // a line too long for the reader is warned about.
  if (row.desc_code != kDosOk) {
    noisy_ |= kNoisyAlways;
    return;
  }
  // The texts are searched as the reader gives them: a UTF-16 file as the
  // UTF-8 text it holds. Every description and continuation line is a
  // part of one line of that text.
  const FileForm form = FileFormOf(row.desc_bytes);
  std::string converted;
  std::string_view text = row.desc_bytes;
  if (form != FileForm::kBytes) {
    std::string odd;
    converted = Utf16ToUtf8(text.substr(FileFormMark(form).size()),
                            form == FileForm::kUtf16Be, &odd);
    text = converted;
  }
  if (HasLongLine(text)) noisy_ |= kNoisyAlways;
  AddTextGrams(text, &grams_);
}

void DirectoryIndexer::Archive(std::string_view path, const ArchiveRow& row) {
  // Its messages are written when its own kind is searched (that of the
  // last archive of the path: the one that was read).
  const size_t slash = path.rfind('/');
  const std::optional<ArchiveKind> kind = ArchiveKindOfName(
      std::string(slash == std::string_view::npos ? path : path.substr(slash + 1)));
  const int bit = kind ? NoisyKindBit(*kind) : kNoisyAlways;
  if (row.outcome != int(ArchiveReadOutcome::kRead)) noisy_ |= bit;
  MemberGrams members(&grams_, &noisy_, bit);
  // A blob that does not hold together fails the search that reads it.
  if (!ReplayArchive(row.members, &members)) noisy_ |= kNoisyAlways;
}

void DirectoryIndexer::Diz(const DizRow& row) {
  if (!row.found) return;
  // The text a search shows keeps its ASCII characters under every code
  // page, and may lose any other that the listing's encoding cannot hold:
  // the grams are those of its ASCII characters alone, joined.
  const std::u32string chars =
      DizText(std::string_view(row.bytes).substr(0, kDizBytes), CodePageSetting());
  std::string ascii;
  ascii.reserve(chars.size());
  for (char32_t c : chars)
    if (c < 0x80) ascii.push_back(char(c));
  AddTextGrams(ascii, &grams_);
}

std::vector<Gram>* DirectoryIndexer::grams() {
  if (unique_) return &grams_;
  unique_ = true;
  // Every gram is below 2^25: text grams have bit 24, all have three
  // characters below 80h.
  if (seen_.empty()) seen_.resize((size_t{1} << 25) / 64);
  size_t kept = 0;
  for (Gram gram : grams_) {
    uint64_t& word = seen_[gram >> 6];
    const uint64_t bit = uint64_t{1} << (gram & 63);
    if ((word & bit) != 0) continue;
    word |= bit;
    grams_[kept++] = gram;
  }
  grams_.resize(kept);
  for (Gram gram : grams_) seen_[gram >> 6] = 0;
  return &grams_;
}

void GramPostings::Add(int64_t id, const std::vector<Gram>& grams) {
  if (id <= last_) ascending_ = false;
  last_ = id;
  for (Gram gram : grams) ListOf(gram).push_back(id);
}

std::vector<int64_t>& GramPostings::ListOf(Gram gram) {
  auto [at, added] = places_.try_emplace(gram, lists_.size());
  if (added) lists_.emplace_back(gram, std::vector<int64_t>());
  return lists_[at->second].second;
}

}  // namespace kestra
