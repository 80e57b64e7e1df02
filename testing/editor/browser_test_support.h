// A harness for browser tests that hands keys to the browser one at a
// time, so that a test can look at the screen, the records and the rows
// each key redrew in between.
#ifndef KESTRA_TESTING_EDITOR_BROWSER_TEST_SUPPORT_H_
#define KESTRA_TESTING_EDITOR_BROWSER_TEST_SUPPORT_H_

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/browser.h"
#include "editor/command_line.h"
#include "editor/startup.h"
#include "library/platform/cp437.h"
#include "testing/editor/editor_test_support.h"

namespace kestra {

/// The editor over fakes, with the browser entered in the fake's current
/// directory and keys handed over one by one.
struct BrowserHarness : EditorHarness {
  /// The program's own start-up without options, then the browser
  /// entered; fails the test when the first directory cannot be read.
  void Start(const std::vector<std::string>& args = {}) {
    ASSERT_TRUE(StartEditor(&editor, ParseCommandLine(args)));
    EnterBrowser(&editor);
  }
  /// Carries out one key; returns whether it ends the browser.
  bool Key(uint16_t key, uint8_t shift = 0) {
    term.ForgetRowWrites();
    return BrowserCommand(&editor, key, shift);
  }
  /// Moves the bar onto the entry named name from the top of the list;
  /// fails the test when the list has no such entry.
  void Select(const std::string& name) {
    Key(kKeyCtrlPgUp);
    Key(kKeyUp);
    while (editor.view.currentRecord->FullName() != name) {
      ASSERT_LT(editor.view.currentIndex + 1, editor.view.Count()) << name;
      Key(kKeyDown);
    }
  }
  /// Types text, one key per character.
  void Type(const std::string& text) {
    for (char c : text) Key(uint8_t(c));
  }
  /// Types character c as the terminal delivers it: the key of its CP437
  /// byte, or kKeyTypedChar with the character when CP437 lacks it.
  void TypeChar(char32_t c) {
    term.PushChar(c);
    const uint16_t key = term.ReadKey();
    Key(key, term.ShiftState());
  }
  /// What count cells of row from column show, as UTF-8 (a wide character
  /// once, for its two cells).
  std::string Cells(int row, int column, int count) const {
    std::string text;
    for (int c = column; c < column + count; ++c)
      for (char32_t ch : term.At(c, row).shown) AppendUtf8(ch, &text);
    return text;
  }
  /// The list rows the last key redrew.
  std::set<int> RedrawnRows() const {
    std::set<int> rows;
    for (int row : term.RowsWritten())
      if (row >= 3 && row < editor.screen.screenRows) rows.insert(row);
    return rows;
  }
  /// The description of entry index.
  std::string Desc(int index) const {
    return std::string(editor.view.CurrentList->At(index)->GetDesc());
  }
  /// The screen row of the bar.
  int BarRow() const { return editor.view.currentIndex - editor.view.topIndex + 3; }
  /// What the description window of screen row shows, without the
  /// blanks after it.
  std::string Window(int row) const {
    std::string text = term.RowText(row).substr(
        size_t(editor.view.descStartColumn - 1), size_t(editor.view.descWindowWidth));
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
};

}  // namespace kestra

#endif  // KESTRA_TESTING_EDITOR_BROWSER_TEST_SUPPORT_H_
