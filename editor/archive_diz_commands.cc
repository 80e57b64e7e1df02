#include "editor/archive_diz_commands.h"

#include <memory>
#include <optional>
#include <string>

#include "editor/browser.h"
#include "editor/desc_chars.h"
#include "editor/editor.h"
#include "finder/archives/archive_diz.h"
#include "library/descriptions/file_record.h"
#include "library/platform/dos_types.h"
#include "library/platform/file_system.h"
#include "library/terminal/key_codes.h"
#include "library/text/diz_text.h"

namespace kestra {
namespace {

/// The buffer an archive's member headers and its FILE_ID.DIZ are read
/// through: a DIZ is small and usually its archive's first member.
constexpr size_t kDizBlock = 16384;

/// The FILE_ID.DIZ text of entry rec as characters; empty when it is no
/// archive or has none that can be read.
std::u32string DizOf(Editor* e, const FileRecord& rec) {
  if (rec.IsDir || (rec.Attr & kAttrDirectory) != 0) return {};
  const std::string name = rec.FullName();
  const std::optional<ArchiveKind> kind = DizArchiveKind(name);
  if (!kind) return {};
  std::unique_ptr<RandomAccessFile> source;
  if (e->services.fs->OpenRandomAccess(e->view.currentDirectory + name, &source) != kDosOk)
    return {};
  BlockReader reader(kDizBlock);
  std::string bytes;
  if (!ReadArchiveDiz(*kind, source.get(), &reader, &bytes)) return {};
  return DizText(bytes, e->settings.listSettings.CodePages);
}

/// Gives rec text as its description, whole, in the list's encoding;
/// false when nothing of it is left there.
bool AssignDiz(Editor* e, FileRecord* rec, const std::u32string& text) {
  const std::string bytes = EncodeDesc(*e, text);
  if (bytes.empty()) return false;
  rec->AssignDesc(bytes, ListEncoding(*e));
  return true;
}

void Message(Editor* e, const std::u32string& text) {
  e->screen.ShowMessage(text, !e->pasteBuffer.empty(), e->modified);
}

}  // namespace

void TakeDiz(Editor* e) {
  FileRecord* rec = e->view.currentRecord;
  if (rec == nullptr) return;
  StoreDesc(e);
  const std::u32string text = DizOf(e, *rec);
  const std::u32string old = DecodeDesc(*e, rec->GetDesc());
  if (text.empty() || !AssignDiz(e, rec, text)) {
    Message(e, U"No FILE_ID.DIZ in " + DecodeName(rec->FullName(), ListCodePage(*e)));
    return;
  }
  if (!old.empty()) e->pasteBuffer = old;
  e->line.Reset(DecodeDesc(*e, rec->GetDesc()));
  e->modified = true;
}

void TakeAllDiz(Editor* e) {
  StoreDesc(e);
  int taken = 0;
  for (int i = 0; i < e->view.Count(); ++i) {
    FileRecord* rec = e->view.CurrentList->At(i);
    if (!rec->GetDesc().empty()) continue;
    const std::u32string text = DizOf(e, *rec);
    if (!text.empty() && AssignDiz(e, rec, text)) ++taken;
  }
  if (taken > 0) e->modified = true;
  if (e->view.currentRecord != nullptr)
    e->line.Reset(DecodeDesc(*e, e->view.currentRecord->GetDesc()));
  DrawList(e);
  RefreshIndicators(e, true);
  const std::u32string count =
      taken == 0   ? U"No description"
      : taken == 1 ? U"1 description"
                   : DecodeName(std::to_string(taken), CodePage::Cp437()) + U" descriptions";
  Message(e, count + U" taken from FILE_ID.DIZ");
}

bool ArchiveDizCommand(Editor* e, uint16_t key) {
  switch (key) {
    case kKeyAltI:
      TakeDiz(e);
      return true;
    case kKeyAltA:
      TakeAllDiz(e);
      return true;
    default:
      return false;
  }
}

}  // namespace kestra
