// The description being edited, as a value: its characters, the cursor
// column,
// the marked range and the insert or overstrike mode, with the editing
// keys as operations on it. It draws nothing; each operation says what it
// changed, and the browser stores, marks and draws accordingly.
#ifndef KESTRA_EDITOR_EDIT_LINE_H_
#define KESTRA_EDITOR_EDIT_LINE_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace kestra {

/// The most characters a description holds.
constexpr int kMaxDescLength = 200;

/// Tells whether ch separates words: a blank, or the character of one of
/// delimiters (code page 437 bytes).
bool IsDelimiter(char32_t ch, std::string_view delimiters);

/// What one editing key did.
struct LineChange {
  bool handled = false;        ///< the key is an editing key
  bool textChanged = false;    ///< editText changed: the entry takes it
  bool edited = false;         ///< counts as an edit (sets modified)
  bool typed = false;          ///< a character was typed
  bool pasted = false;         ///< the buffer was pasted in (Shift-Ins)
  bool modeChanged = false;    ///< Ins switched overstrikeMode
};

/// The line being edited, as characters (decoded from the description's
/// bytes by its file's encoding). Columns count characters from 1; the
/// cursor may stand one past the end of the text (and beyond, after the
/// text was replaced).
struct EditLine {
  std::u32string editText;
  int cursorColumn = 1;
  /// Where the marked range started; the range runs to cursorColumn.
  int markAnchor = 1;
  /// A range is marked (a movement key was held with Shift).
  bool marking = false;
  /// Typed characters replace instead of inserting.
  bool overstrikeMode = true;

  /// Length of editText.
  int Length() const { return int(editText.size()); }
  /// Takes a new text (of another entry) with the cursor at column 1 and
  /// no mark; the mode stays.
  void Reset(std::u32string text);
  /// The marked text: editText from the smaller of markAnchor and
  /// cursorColumn up to, not including, the larger.
  std::u32string MarkedText() const;
  /// The column of the previous word start before column (Ctrl-Left).
  int PreviousWordStart(int column, std::string_view delimiters) const;
  /// The column of the next word start after column (Ctrl-Right).
  int NextWordStart(int column, std::string_view delimiters) const;

  /// Types character c at the cursor, inserting or overstriking; beyond
  /// the longest description nothing is typed, but it still counts as an
  /// edit.
  LineChange TypeCharacter(char32_t c);
  /// Carries out an editing key (movement, deletion, Ins and Del in their
  /// plain, Shift and Ctrl forms, typed characters 20h-FFh as the
  /// characters of their CP437 bytes) with the shift state it came with;
  /// Ctrl is tested before Shift. Cut and copy write
  /// pasteBuffer; Shift-Ins pastes it. Words end at a blank or one of
  /// delimiters. A key that is none of these gives handled false.
  LineChange Command(uint16_t key, uint8_t shift, std::string_view delimiters,
                     std::u32string* pasteBuffer);
};

}  // namespace kestra

#endif  // KESTRA_EDITOR_EDIT_LINE_H_
