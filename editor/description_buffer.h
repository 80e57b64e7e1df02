// The buffer of whole descriptions: copy (Alt-C), move (Alt-M, Alt-T),
// delete (Alt-D) and paste (Alt-P) of the highlighted entry's description.
#ifndef KESTRA_EDITOR_DESCRIPTION_BUFFER_H_
#define KESTRA_EDITOR_DESCRIPTION_BUFFER_H_

#include <cstdint>

namespace kestra {

struct Editor;

/// Copies the current description into the buffer; not an edit.
void CopyDescription(Editor* e);
/// Moves the current description into the buffer, leaving it empty.
void MoveDescription(Editor* e);
/// Empties the current description; the buffer is not touched.
void DeleteDescription(Editor* e);
/// Replaces the current description by the buffer, when it holds text.
void PasteDescription(Editor* e);
/// Carries out key when it is one of the buffer's; tells whether it was.
bool DescriptionBufferCommand(Editor* e, uint16_t key);

}  // namespace kestra

#endif  // KESTRA_EDITOR_DESCRIPTION_BUFFER_H_
