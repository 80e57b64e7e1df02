#include "editor/description_buffer.h"

#include "editor/browser.h"
#include "editor/editor.h"
#include "library/file_record.h"

namespace kestra {
namespace {

// After a move, delete or paste the bar goes on to the next entry when
// the settings ask for it.
void MaybeMoveOn(Editor* e) {
  if (!e->pasteMovesToNextIndex) return;
  PlainRow(e);
  MoveDown(e);
}

}  // namespace

void CopyDescription(Editor* e) {
  e->pasteBuffer = e->currentRecord->GetDesc();
  e->cursorColumn = 1;
  e->marking = false;
  RefreshIndicators(e, true);
}

void MoveDescription(Editor* e) {
  e->pasteBuffer = e->currentRecord->GetDesc();
  e->currentRecord->AssignDesc("");
  e->editText.clear();
  e->modified = true;
  e->marking = false;
  e->cursorColumn = 1;
  MaybeMoveOn(e);
}

void DeleteDescription(Editor* e) {
  e->editText.clear();
  e->currentRecord->AssignDesc("");
  e->modified = true;
  e->marking = false;
  e->cursorColumn = 1;
  MaybeMoveOn(e);
}

void PasteDescription(Editor* e) {
  if (e->pasteBuffer.empty()) return;
  e->editText = e->pasteBuffer;
  StoreDesc(e);
  e->modified = true;
  e->marking = false;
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
