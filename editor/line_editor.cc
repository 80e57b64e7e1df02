#include "editor/line_editor.h"

#include "editor/browser.h"
#include "editor/editor.h"

namespace kestra {

bool LineEditCommand(Editor* e, uint16_t key, uint8_t shift) {
  const LineChange change =
      e->line.Command(key, shift, e->settings.wordDelimiters, &e->pasteBuffer);
  if (change.textChanged) StoreDesc(e);
  if (change.edited) e->modified = true;
  if (change.typed) e->reversePending = false;
  if (change.modeChanged) e->screen.SetEditCursor(e->line.overstrikeMode);
  if (change.pasted && e->settings.pasteMovesToNextIndex) {
    PlainRow(e);
    MoveDown(e);
  }
  return change.handled;
}

}  // namespace kestra
