#include "editor/line_editor.h"

#include "editor/browser.h"
#include "editor/desc_chars.h"
#include "editor/editor.h"
#include "library/platform/cp437.h"
#include "library/terminal/terminal.h"

namespace kestra {
namespace {

// The character a typed key stands for, or 0 when key is no typed
// character: a key of 20h-FFh is the character of its CP437 byte (7Fh
// stays 7Fh in a file of a code page; in a CP437 file every key is exactly
// its byte), and the terminal gives a character that CP437 lacks with
// kKeyTypedChar.
char32_t TypedCharacter(const Editor& e, uint16_t key, TextEncoding encoding,
                        const CodePage& page) {
  if (key >= kFirstPrintable && key <= 0xFF) {
    const char byte = char(key);
    return encoding == TextEncoding::kCp437 && (key < 0x80 || page.IsCp437())
               ? DecodeText(std::string_view(&byte, 1), TextEncoding::kCp437,
                            CodePage::Cp437())[0]
               : Cp437ToUnicode((unsigned char)byte);
  }
  if (key == kKeyTypedChar) return e.services.terminal->TypedChar();
  return 0;
}

}  // namespace

bool LineEditCommand(Editor* e, uint16_t key, uint8_t shift) {
  const TextEncoding encoding = ListEncoding(*e);
  const CodePage& page = ListCodePage(*e);
  LineChange change;
  if (const char32_t c = TypedCharacter(*e, key, encoding, page);
      c != 0 || key == kKeyTypedChar) {
    // A character the file's encoding cannot hold is no key at all.
    if (c == 0 || !CanHold(c, encoding, page)) return true;
    change = e->line.TypeCharacter(c);
  } else if (key == kKeyIns && !(shift & kShiftCtrl) &&
             (shift & (kShiftLeft | kShiftRight))) {
    // A paste takes what this file's encoding can hold of the buffer.
    std::u32string held = HeldChars(e->pasteBuffer, encoding, page);
    change = e->line.Command(key, shift, e->settings.wordDelimiters, &held);
  } else {
    change = e->line.Command(key, shift, e->settings.wordDelimiters, &e->pasteBuffer);
  }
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
