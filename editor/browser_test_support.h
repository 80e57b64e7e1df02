// A harness for browser tests that hands keys to the browser one at a
// time, so that a test can look at the screen, the records and the rows
// each key redrew in between.
#ifndef KESTRA_EDITOR_BROWSER_TEST_SUPPORT_H_
#define KESTRA_EDITOR_BROWSER_TEST_SUPPORT_H_

#include <cstdint>
#include <set>
#include <string>

#include "editor/browser.h"
#include "editor/editor_test_support.h"
#include "editor/load_save.h"
#include "library/platform/country.h"

namespace kestra {

/// The editor over fakes, with the browser entered in the fake's current
/// directory and keys handed over one by one.
struct BrowserHarness : EditorHarness {
  /// Start-up as the program does it, with the built-in settings.
  void Start() {
    editor.formats.InitFormats(CountryInfo(), false);
    editor.screen.InitScreen();
    editor.wordDelimiters = std::string(" ") + kDefaultDelimiters;
    ComputeRowGeometry(&editor);
    editor.screen.DrawScreen(0, 0, 0, 0);
    LoadDirectory(&editor);
    DrawList(&editor);
    EnterBrowser(&editor);
  }
  /// Carries out one key; returns whether it ends the browser.
  bool Key(uint16_t key, uint8_t shift = 0) {
    editor.rowDraws.clear();
    return BrowserCommand(&editor, key, shift);
  }
  /// Types text, one key per character.
  void Type(const std::string& text) {
    for (char c : text) Key(uint8_t(c));
  }
  /// The screen rows the last key redrew.
  std::set<int> RedrawnRows() const {
    std::set<int> rows;
    for (size_t r = 0; r < editor.rowDraws.size(); ++r)
      if (editor.rowDraws[r] > 0) rows.insert(int(r));
    return rows;
  }
  /// The description of entry index.
  std::string Desc(int index) const {
    return editor.CurrentList->At(index)->GetDesc();
  }
  /// The screen row of the bar.
  int BarRow() const { return editor.currentIndex - editor.topIndex + 3; }
  /// What the description window of screen row shows, without the
  /// blanks after it.
  std::string Window(int row) const {
    std::string text = term.RowText(row).substr(
        size_t(editor.descStartColumn - 1), size_t(editor.descWindowWidth));
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
};

}  // namespace kestra

#endif  // KESTRA_EDITOR_BROWSER_TEST_SUPPORT_H_
