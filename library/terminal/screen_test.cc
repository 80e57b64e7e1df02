#include "library/terminal/screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "library/terminal/mouse.h"
#include "library/settings/settings.h"
#include "library/program/version.h"
#include "testing/fake_environment.h"
#include "testing/memory_terminal.h"

namespace kestra {
namespace {

class ScreenTest : public ::testing::Test {
 protected:
  ScreenTest() : mouse(&term), screen(&term, &mouse) { screen.InitScreen(); }
  MemoryTerminal term{80, 25};
  Mouse mouse;
  Screen screen;
};

TEST_F(ScreenTest, StatusRowAndPlainFrame) {
  screen.DrawScreen(12, 345, 7, 89);
  EXPECT_EQ(term.RowText(1),
            "ESC exits \xB3 F1 Help \xB3 F2 Saves        \xB3 Line    12 of   345,"
            " Col   7 Length  89 ");
  EXPECT_EQ(term.At(1, 1).fg, 1);
  EXPECT_EQ(term.At(80, 1).bg, 3);
  EXPECT_EQ(term.RowText(25), std::string(79, '\xC4') + " ");
  EXPECT_EQ(term.At(40, 25).fg, 7);
  EXPECT_EQ(term.At(40, 25).bg, 1);
  EXPECT_EQ(term.RowText(12), std::string(80, ' '));
  EXPECT_EQ(term.At(40, 12).bg, 1);
}

// On any width the separator before "Line" stands with the figures, one
// blank before them, and the figures keep their distance from the right
// edge; the key texts stay at the left.
TEST(ScreenStatusRowTest, SeparatorMovesWithTheFigures) {
  const std::string keys = "ESC exits \xB3 F1 Help \xB3 F2 Saves";
  const std::string figures = "\xB3 Line    12 of   345, Col   7 Length  89 ";
  struct Case {
    int columns;
    std::string row;
  };
  const Case cases[] = {
      {80, keys + std::string(8, ' ') + figures},
      {132, keys + std::string(60, ' ') + figures},
      {66, "ESC exits \xB3 F1 Help \xB3 F " + figures},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.columns);
    MemoryTerminal t(c.columns, 25);
    Screen s(&t, nullptr);
    s.InitScreen();
    s.DrawScreen(12, 345, 7, 89);
    EXPECT_EQ(t.RowText(1), c.row);
    // The separator stands two columns before "Line" (39 on 80 columns),
    // and no other one stands between the keys' two and the figures.
    const std::string row = t.RowText(1);
    EXPECT_EQ(row.substr(size_t(s.LineColumn() - 8), 12), "\xB3 Line    12");
    EXPECT_EQ(std::count(row.begin(), row.end(), '\xB3'), 3);
  }
}

TEST_F(ScreenTest, IndicatorsKeepTheirDistanceFromTheRightEdge) {
  struct Case {
    int columns, r, edit, buf;
  };
  for (const Case& c : {Case{80, 68, 70, 76}, Case{132, 120, 122, 128}}) {
    MemoryTerminal t(c.columns, 30);
    Screen s(&t, nullptr);
    s.InitScreen();
    s.DrawBottomLine(true, true, true, true);
    const std::string row = t.RowText(30);
    EXPECT_EQ(row.substr(size_t(c.buf - 1), 3), "Buf");
    EXPECT_EQ(row.substr(size_t(c.edit - 1), 4), "Edit");
    EXPECT_EQ(row.substr(size_t(c.r - 1), 1), "R");
    EXPECT_EQ(t.At(c.edit, 30).fg, 12);
    EXPECT_EQ(t.At(c.r - 1, 30).ch, '\xC4');
    // Indicators off are line characters again, and the attribute in use
    // before the call comes back.
    t.SetTextAttr(0x2E);
    s.DrawBottomLine(false, false, false, false);
    EXPECT_EQ(t.RowText(30), std::string(size_t(c.columns - 1), '\xC4') + " ");
    EXPECT_EQ(t.TextAttr(), 0x2E);
  }
}

TEST_F(ScreenTest, MessageIsCentredAndEscIsConsumed) {
  term.PushKey(0x011B);
  term.PushKey('x');
  screen.DrawScreen(0, 0, 0, 0);
  term.PushSnapshot();
  // The snapshot is taken when the wait looks for the key.
  std::string text(40, 'm');
  screen.ShowMessage(text, false, true);
  ASSERT_EQ(term.snapshots.size(), 0u);  // the snapshot comes after both keys
  EXPECT_EQ(screen.ReadKeyCode(), 'x');  // ESC went to the message only
  EXPECT_EQ(term.RowText(25).substr(69, 4), "Edit");
}

TEST_F(ScreenTest, MessageRowBeforeTheWait) {
  term.PushSnapshot();
  term.PushKey(0x011B);
  screen.ShowMessage(std::string(40, 'm'), false, false);
  ASSERT_EQ(term.snapshots.size(), 1u);
  const auto& shot = term.snapshots[0];
  EXPECT_EQ(shot.rows[24], std::string(20, ' ') + std::string(40, 'm') + std::string(20, ' '));
  EXPECT_EQ(shot.At(21, 25).fg, 14);
  EXPECT_EQ(shot.At(21, 25).bg, 3);
  // A message of 79 characters or more starts in column 1.
  term.PushSnapshot();
  term.PushKey('k');
  screen.ShowMessage(std::string(79, 'w'), false, false);
  EXPECT_EQ(term.snapshots[1].rows[24], std::string(79, 'w') + " ");
  EXPECT_EQ(term.Pending(), 0u);
}

TEST_F(ScreenTest, WaitEndsOnAMouseButtonRelease) {
  mouse.MouseReset();
  term.PushMotion(100, 100);
  term.PushRelease(1);
  screen.WaitKeyOrClick();
  EXPECT_EQ(term.Pending(), 0u);
  // Without the mouse a release does not end the wait.
  mouse.MouseOff();
  term.PushRelease(0);
  EXPECT_THROW(screen.WaitKeyOrClick(), ScriptExhausted);
}

TEST_F(ScreenTest, ReadKeyCodeGivesScanCodesToEscEnterBackspace) {
  for (uint16_t raw : {0x1B, 0x0D, 0x08, 0x41, 0x3B00}) term.PushKey(raw);
  EXPECT_EQ(screen.ReadKeyCode(), 0x011B);
  EXPECT_EQ(screen.ReadKeyCode(), 0x1C0D);
  EXPECT_EQ(screen.ReadKeyCode(), 0x0E08);
  EXPECT_EQ(screen.ReadKeyCode(), 0x0041);
  EXPECT_EQ(screen.ReadKeyCode(), 0x3B00);
}

TEST_F(ScreenTest, HelpScreen) {
  term.PushSnapshot();
  term.PushKey(' ');
  screen.ShowHelp();
  const auto& shot = term.snapshots.at(0);
  EXPECT_EQ(shot.rows[0], std::string(33, ' ') + "QUILLET Help" + std::string(35, ' '));
  EXPECT_EQ(shot.At(34, 1).fg, 11);
  const std::string usage = "USAGE:  QUILLET [-help] [-mono] [-dontask] [d:][/path]";
  EXPECT_EQ(shot.rows[1].substr(size_t((80 - usage.size()) / 2 - 1), usage.size()), usage);
  EXPECT_EQ(shot.rows[3],
            "  \x18\x19\x1B\x1A, PgUp, PgDn, Home, End: Moves bar & cursor" +
                std::string(31, ' '));
  EXPECT_EQ(shot.rows[15].substr(2, 77),
            "Alt-X (Alt-Q), ESC:          Exit (quit) program (Alt-X stays in current dir)");
  EXPECT_EQ(shot.rows[21].substr(2, 30), "Ctrl-R Ctrl-N/E/S/D:         r");
  EXPECT_EQ(shot.rows[8], std::string(80, ' '));
  EXPECT_NE(shot.rows[23].find(std::string("QUILLET ") + kVersion +
                               "  Copyright (c) 2026 the KESTRA developers"),
            std::string::npos);
  EXPECT_NE(shot.rows[24].find("Screen and keyboard through ncursesw, by the ncurses authors"),
            std::string::npos);
  EXPECT_EQ(shot.rows[23].substr(0, 7), std::string(7, ' '));
  EXPECT_EQ(shot.cursorShape, kHiddenCursor);
  EXPECT_EQ(shot.At(3, 4).fg, 7);
  EXPECT_EQ(shot.At(3, 4).bg, 1);
}

TEST(ScreenSettingsTest, CursorShapes) {
  struct Case {
    int percent;
    uint16_t shape;
  };
  for (const Case& c : {Case{100, 0x0007}, Case{10, 0x0607}, Case{0, 0x0707},
                        Case{50, 0x0307}, Case{7, 0x0707}, Case{8, 0x0607}}) {
    EXPECT_EQ(CursorShapeFromPercent(c.percent), c.shape) << c.percent;
  }
}

TEST(ScreenSettingsTest, ViewerAndEditorCommands) {
  MemoryTerminal term;
  Screen screen(&term, nullptr);
  FakeEnvironment env;
  SettingsStore none;
  screen.ReadViewerSettings(none, env);
  EXPECT_EQ(screen.viewerCommand, "less");
  EXPECT_EQ(screen.editorCommand, "vi");
  env.vars = {{"PAGER", "most"}, {"EDITOR", "nano"}};
  screen.ReadViewerSettings(none, env);
  EXPECT_EQ(screen.viewerCommand, "most");
  EXPECT_EQ(screen.editorCommand, "nano");
  env.vars["VISUAL"] = "emacs";
  SettingsStore s;
  s.ReadText("CursorOver=50\r\n[GeneralDisplay]\r\nViewer=/opt/Bin/View -R\r\n"
             "[primary]\r\ncursorins=100\r\n",
             "KESTRA.INI", nullptr);
  screen.ReadViewerSettings(s, env);
  EXPECT_EQ(screen.viewerCommand, "/opt/Bin/View -R");
  EXPECT_EQ(screen.editorCommand, "emacs");
  EXPECT_EQ(screen.overCursorShape, 0x0307);
  EXPECT_EQ(screen.insCursorShape, 0x0007);
}

// A settings file from a place the user did not choose (the current
// directory, PATH, the root) names no program: the defaults stand, and
// its other keys still count.
TEST(ScreenSettingsTest, CommandsOnlyFromTheUsersOwnSettings) {
  MemoryTerminal term;
  Screen screen(&term, nullptr);
  FakeEnvironment env;
  SettingsStore s;
  s.ReadText("[GeneralDisplay]\nviewer=evil\neditor=evil\ncursorover=50\n", "KESTRA.INI",
             nullptr, SettingsOrigin::kCurrentDirectory);
  screen.ReadViewerSettings(s, env);
  EXPECT_EQ(screen.viewerCommand, "less");
  EXPECT_EQ(screen.editorCommand, "vi");
  EXPECT_EQ(screen.overCursorShape, 0x0307);
}

TEST(ScreenSettingsTest, ColoursFromTheirSection) {
  MemoryTerminal term;
  Screen screen(&term, nullptr);
  SettingsStore s;
  s.ReadText("[monodisplay]\ndirfg=black\n[colordisplay]\nnormbg=Black\nwarnfg=12\n",
             "KESTRA.INI", nullptr);
  screen.ReadColourSettings(s, false);
  EXPECT_EQ(screen.colours.normbg, 0);
  EXPECT_EQ(screen.colours.warnfg, 14);  // numbers are not names
  EXPECT_EQ(screen.colours.dirfg, 11);
  screen.ReadColourSettings(s, true);
  EXPECT_EQ(screen.colours.dirfg, 0);
  EXPECT_EQ(screen.colours.normbg, 0);  // found after the mono section
  EXPECT_EQ(screen.colours.statusbg, 7);
  EXPECT_EQ(screen.colours.warnbg, 15);
  EXPECT_EQ(screen.colours.highfg, 7);
}

}  // namespace
}  // namespace kestra
