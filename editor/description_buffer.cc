#include "editor/description_buffer.h"

#include "editor/browser.h"
#include "editor/desc_chars.h"
#include "editor/editor.h"
#include "library/descriptions/file_record.h"

namespace kestra {
namespace {

// After a move, delete or paste the bar goes on to the next entry when
// the settings ask for it.
void MaybeMoveOn(Editor* e) {
  if (!e->settings.pasteMovesToNextIndex) return;
  PlainRow(e);
  MoveDown(e);
}

}  // namespace

void CopyDescription(Editor* e) {
  e->pasteBuffer = DecodeDesc(*e, e->view.currentRecord->GetDesc());
  e->line.cursorColumn = 1;
  e->line.marking = false;
  RefreshIndicators(e, true);
}

void MoveDescription(Editor* e) {
  e->pasteBuffer = DecodeDesc(*e, e->view.currentRecord->GetDesc());
  e->view.currentRecord->AssignDesc("");
  e->line.editText.clear();
  e->modified = true;
  e->line.marking = false;
  e->line.cursorColumn = 1;
  MaybeMoveOn(e);
}

void DeleteDescription(Editor* e) {
  e->line.editText.clear();
  e->view.currentRecord->AssignDesc("");
  e->modified = true;
  e->line.marking = false;
  e->line.cursorColumn = 1;
  MaybeMoveOn(e);
}

void PasteDescription(Editor* e) {
  if (e->pasteBuffer.empty()) return;
  e->line.editText = HeldChars(e->pasteBuffer, ListEncoding(*e), ListCodePage(*e));
  StoreDesc(e);
  e->modified = true;
  e->line.marking = false;
  MaybeMoveOn(e);
}

bool DescriptionBufferCommand(Editor* e, uint16_t key) {
  switch (key) {
    case kKeyAltC:
      CopyDescription(e);
      return true;
    case kKeyAltM:
    case kKeyAltT:
      MoveDescription(e);
      return true;
    case kKeyAltD:
      DeleteDescription(e);
      return true;
    case kKeyAltP:
      PasteDescription(e);
      return true;
    default:
      return false;
  }
}

}  // namespace kestra
