// The editing keys in the browser: each is carried out on the line being
// edited, and what it changed is stored into the entry, marked as an edit
// and shown.
#ifndef KESTRA_EDITOR_LINE_EDITOR_H_
#define KESTRA_EDITOR_LINE_EDITOR_H_

#include <cstdint>

#include "editor/edit_line.h"

namespace kestra {

struct Editor;

/// Carries out an editing key (movement, deletion, Ins and Del in their
/// plain, Shift and Ctrl forms, typed characters) with the shift state it
/// came with on the line being edited, and acts on what changed: the text
/// is stored, modified set, the cursor shape follows the mode, and after a
/// paste the bar moves on when the settings ask for it. Tells whether key
/// was an editing key.
bool LineEditCommand(Editor* e, uint16_t key, uint8_t shift);

}  // namespace kestra

#endif  // KESTRA_EDITOR_LINE_EDITOR_H_
