// Editing the highlighted entry's description in place: cursor and word
// movement with Shift-marking, deletion, copy, cut and paste of a marked
// range, the insert and overstrike modes, and typing.
#ifndef KESTRA_EDITOR_LINE_EDITOR_H_
#define KESTRA_EDITOR_LINE_EDITOR_H_

#include <cstdint>
#include <string>

namespace kestra {

struct Editor;

/// The most characters a description holds.
constexpr int kMaxDescLength = 200;

/// Tells whether ch separates words: it occurs in wordDelimiters.
bool IsDelimiter(const Editor& e, char ch);
/// The marked text: editText from the smaller of markAnchor and
/// cursorColumn up to, not including, the larger.
std::string MarkedText(const Editor& e);
/// The column of the previous word start before column (Ctrl-Left).
int PreviousWordStart(const Editor& e, int column);
/// The column of the next word start after column (Ctrl-Right).
int NextWordStart(const Editor& e, int column);
/// Types character c at the cursor, inserting or overstriking.
void TypeCharacter(Editor* e, char c);
/// Carries out an editing key (movement, deletion, Ins and Del in their
/// plain, Shift and Ctrl forms, typed characters) with the shift state it
/// came with; Ctrl is tested before Shift. Tells whether key was one.
bool LineEditCommand(Editor* e, uint16_t key, uint8_t shift);

}  // namespace kestra

#endif  // KESTRA_EDITOR_LINE_EDITOR_H_
