#include "editor/startup.h"

#include <gtest/gtest.h>

#include "editor/browser.h"
#include "editor/load_save.h"
#include "library/program/version.h"
#include "testing/editor/editor_test_support.h"

namespace kestra {
namespace {

const std::string kLong50 = "A description of fifty characters, for the marker!";

class StartupTest : public ::testing::Test {
 protected:
  StartupTest() {
    h.fs.AddFile("/data/readme.txt", std::string(1234, 'x'),
                 PackedTime(1994, 3, 5, 14, 7));
    h.fs.AddDirectory("/data/docs", PackedTime(2001, 12, 31, 9, 30));
    h.fs.AddFile("/data/zeta.dat", "", PackedTime(2010, 10, 20, 23, 59));
    h.fs.AddFile("/data/DESCRIPT.ION",
                 "readme.txt Read me first\r\ndocs The documents\r\nzeta.dat " +
                     kLong50 + "\r\n");
  }
  EditorHarness h;
};

TEST_F(StartupTest, FirstScreenRowByRow) {
  h.term.PushSnapshot();
  h.term.PushKey(kKeyEsc);
  EXPECT_EQ(h.Run(), 0);
  const auto& shot = h.term.snapshots.at(0);
  // Status row.
  EXPECT_EQ(shot.rows[0],
            "ESC exits \xB3 F1 Help \xB3 F2 Saves        \xB3 Line     1 of     5,"
            " Col   1 Length   0 ");
  EXPECT_EQ(shot.At(1, 1).fg, 1);
  EXPECT_EQ(shot.At(1, 1).bg, 3);
  // Directory row.
  EXPECT_EQ(shot.rows[1], "/data/" + std::string(74, ' '));
  EXPECT_EQ(shot.At(1, 2).fg, 11);
  EXPECT_EQ(shot.At(1, 2).bg, 1);
  // List rows by the template "%-12s %s %s %s %-41s": the description
  // window starts at column 39 (8 + 6 + 25) and is 41 wide.
  EXPECT_EQ(h.editor.view.descStartColumn, 39);
  EXPECT_EQ(h.editor.view.RowTemplate, "%-12s %s %s %s %-41s");
  auto row = [](std::string left, std::string desc) {
    return left + desc + std::string(80 - left.size() - desc.size(), ' ');
  };
  EXPECT_EQ(shot.rows[4], row("docs           <DIR>  12.31.01  9:30a ", "The documents"));
  EXPECT_EQ(shot.rows[5], row("readme  .txt       1K  3.05.94  2:07p ", "Read me first"));
  EXPECT_EQ(shot.rows[6], "zeta    .dat       0K 10.20.10 11:59p " +
                              kLong50.substr(0, 41) + "\x10");
  EXPECT_EQ(shot.rows[7], std::string(80, ' '));
  // The bar stands on the first row; directories in their colour; the
  // overflow marker in the warning colour.
  EXPECT_EQ(shot.At(1, 3).fg, 1);
  EXPECT_EQ(shot.At(1, 3).bg, 3);
  EXPECT_EQ(shot.At(1, 5).fg, 11);
  EXPECT_EQ(shot.At(1, 6).fg, 7);
  EXPECT_EQ(shot.At(80, 7).fg, 14);
  // Bottom frame with every indicator off, last column left alone.
  EXPECT_EQ(shot.rows[24], std::string(79, '\xC4') + " ");
  EXPECT_EQ(shot.cursorColumn, 39);
  EXPECT_EQ(shot.cursorRow, 3);
  // The exit clears the screen.
  EXPECT_EQ(h.term.RowText(1), std::string(80, ' '));
}

TEST_F(StartupTest, UpAndDownMoveTheBarAndScroll) {
  for (int i = 0; i < 30; ++i) h.fs.AddFile("/data/f" + std::to_string(100 + i), "");
  h.term.PushKey(kKeyUp);  // already on top
  h.term.PushKey(kKeyDown);
  h.term.PushSnapshot();
  for (int i = 0; i < 25; ++i) h.term.PushKey(kKeyDown);
  h.term.PushSnapshot();
  h.term.PushKey(kKeyAltX);
  h.Run();
  const auto& one = h.term.snapshots.at(0);
  EXPECT_EQ(one.At(1, 3).bg, 1);  // the first row is plain again
  EXPECT_EQ(one.At(1, 4).bg, 3);
  EXPECT_EQ(one.rows[0].substr(45, 5), "    2");
  const auto& two = h.term.snapshots.at(1);
  // Entry 27 (index 26) is current; the list scrolled so it is in the
  // last row: topIndex = 26 - 21.
  EXPECT_EQ(two.rows[0].substr(45, 5), "   27");
  EXPECT_EQ(two.At(1, 24).bg, 3);
  EXPECT_EQ(two.rows[2].substr(0, 4), "f102");
}

TEST_F(StartupTest, HelpAtStartAndOnF1) {
  h.term.PushSnapshot();
  h.term.PushKey('h');
  h.term.PushKey(kKeyF1);
  h.term.PushSnapshot();
  h.term.PushKey(' ');
  h.term.PushSnapshot();
  h.term.PushKey(kKeyEsc);
  h.Run({"-Help"});
  ASSERT_EQ(h.term.snapshots.size(), 3u);
  EXPECT_NE(h.term.snapshots[0].rows[0].find("QUILLET Help"), std::string::npos);
  EXPECT_NE(h.term.snapshots[1].rows[0].find("QUILLET Help"), std::string::npos);
  EXPECT_EQ(h.term.snapshots[1].cursorShape, kHiddenCursor);
  // After F1 the list comes back and the edit cursor with it.
  EXPECT_EQ(h.term.snapshots[2].rows[1].substr(0, 6), "/data/");
  EXPECT_EQ(h.term.snapshots[2].cursorShape, h.editor.screen.overCursorShape);
}

TEST_F(StartupTest, PathNotFoundStaysInTheStartDirectory) {
  h.term.PushSnapshot();
  h.term.PushKey(kKeyEsc);  // consumed by the message
  h.term.PushSnapshot();
  h.term.PushKey(kKeyEsc);
  EXPECT_EQ(h.Run({"-mono", "/Nowhere"}), 0);
  const std::string text = "/Nowhere not found. Directory remains unchanged.";
  const auto& shot = h.term.snapshots.at(0);
  EXPECT_EQ(shot.rows[24], std::string(16, ' ') + text + std::string(16, ' '));
  EXPECT_EQ(shot.At(17, 25).fg, 0);  // monochrome warning colours
  EXPECT_EQ(shot.At(17, 25).bg, 7);
  EXPECT_EQ(h.term.snapshots.at(1).rows[1].substr(0, 6), "/data/");
}

TEST_F(StartupTest, DriveNotReadyEndsAfterTheMessage) {
  h.fs.FailPath("/data", kDosNotReady);
  h.term.PushSnapshot();
  h.term.PushKey('k');
  EXPECT_EQ(h.Run(), 0);
  EXPECT_EQ(h.term.Pending(), 0u);
  const std::string text = "Drive  not ready, exiting (key).";
  EXPECT_EQ(h.term.snapshots.at(0).rows[24],
            std::string(24, ' ') + text + std::string(24, ' '));
}

TEST_F(StartupTest, EscReturnsToTheStartDirectoryAltXStays) {
  struct Case {
    uint16_t key;
    std::string end;
  };
  for (const Case& c : {Case{kKeyEsc, "/data/"}, Case{kKeyAltQ, "/data/"},
                        Case{kKeyAltX, "/data/docs/"}, Case{kKeyF10, "/data/docs/"}}) {
    h.fs.ChangeDirectory("/data");
    h.term.PushKey(c.key);
    h.Run({"docs"});
    EXPECT_EQ(h.fs.CurrentDirectory(), c.end) << c.key;
    EXPECT_EQ(h.term.Pending(), 0u);
  }
}

TEST_F(StartupTest, SettingsOfTheEditor) {
  h.fs.AddFile("/data/KESTRA.INI",
               "[misc]\ndelimiters=;:\npastemovestonextindex=No\neditmode=insert\n");
  h.term.PushKey(kKeyEsc);
  h.Run();
  EXPECT_EQ(h.editor.settings.wordDelimiters, " ;:");
  EXPECT_FALSE(h.editor.settings.pasteMovesToNextIndex);
  EXPECT_FALSE(h.editor.line.overstrikeMode);
  EditorHarness plain;
  plain.term.PushKey(kKeyEsc);
  plain.Run();
  EXPECT_EQ(plain.editor.settings.wordDelimiters, " ,.();:-!?/[]{}+*='`\"@%&$_\x9C");
  EXPECT_EQ(plain.editor.settings.wordDelimiters.size(), 27u);
  EXPECT_TRUE(plain.editor.line.overstrikeMode);
}

// A line over 64 KiB is cut and warned of; a long description is kept
// whole without a warning.
TEST_F(StartupTest, LongDescriptionWarning) {
  EditorHarness quiet;
  quiet.fs.AddFile("/data/readme.txt", "");
  quiet.fs.AddFile("/data/DESCRIPT.ION", "readme.txt " + std::string(5000, 'd') + "\r\n");
  quiet.term.PushSnapshot();
  quiet.term.PushKey(kKeyEsc);
  quiet.Run();
  EXPECT_EQ(quiet.term.snapshots.at(0).rows[24].find("too long"), std::string::npos);

  h.fs.AddFile("/data/DESCRIPT.ION", "readme.txt " + std::string(70000, 'd') + "\r\n");
  h.term.PushSnapshot();
  h.term.PushKey(' ');
  h.term.PushKey(kKeyEsc);
  h.Run();
  const auto& shot = h.term.snapshots.at(0);
  EXPECT_NE(shot.rows[24].find("Warning! Some descriptions are too long; they "
                               "will be truncated. Press any key."),
            std::string::npos);
  EXPECT_EQ(shot.rows[3], std::string(80, ' '));  // list rows cleared
  EXPECT_EQ(h.term.Pending(), 0u);
}

TEST_F(StartupTest, ResizeLaysTheScreenOutAgain) {
  h.term.PushKey(kKeyDown);
  h.term.PushResize(100, 30);
  h.term.PushSnapshot();
  h.term.PushKey(kKeyEsc);
  h.Run();
  const auto& shot = h.term.snapshots.at(0);
  EXPECT_EQ(h.editor.view.descWindowWidth, 61);
  EXPECT_EQ(h.editor.screen.pageStep, 26);
  // The figures and their separator keep their distance from the right
  // edge.
  EXPECT_EQ(shot.rows[0].substr(30, 40),
            std::string(28, ' ') + "\xB3 Line     2");
  EXPECT_EQ(shot.rows[1].substr(0, 7), "/data/ ");
  EXPECT_EQ(shot.rows[6].substr(38, kLong50.size() + 1), kLong50 + " ");  // fits
  EXPECT_EQ(shot.At(1, 4).bg, 3);                   // the bar stayed
  EXPECT_EQ(shot.rows[29], std::string(99, '\xC4') + " ");
}

TEST(ExitBannerTest, FiveLinesNameFirst) {
  const auto lines = ExitBanner();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].rfind(std::string("QUILLET ") + kVersion + "  ", 0), 0u);
  EXPECT_TRUE(lines[2].empty());
}

}  // namespace
}  // namespace kestra
