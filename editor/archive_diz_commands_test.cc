#include "editor/archive_diz_commands.h"

#include <string>

#include <gtest/gtest.h>

#include "editor/load_save.h"
#include "testing/editor/browser_test_support.h"
#include "testing/fixtures.h"

namespace kestra {
namespace {

constexpr char kGame[] =
    "SUPER GAME v1.0 A game of skill and luck "
    "-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=- "
    "-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=- "
    "-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=- "
    "-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=- "
    "-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=- "
    "-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=- "
    "[1/1] Freeware, play it well, play it well";

/// The browser over a directory of the DIZ fixtures (made by
/// tests/fixtures/archives/make_diz_fixtures.sh) and a description file.
class ArchiveDizCommandsTest : public ::testing::Test {
 protected:
  void Put(const std::string& name) {
    h.fs.AddFile("/data/" + name, ReadFixture("diz/" + name), PackedTime(2024, 3, 5, 14, 7));
  }
  void Start(const std::string& desc_file) {
    for (const char* name : {"m1.arj", "deflated.zip", "ansi.zip", "described.zip",
                             "nested.zip", "plain.zip", "packed.7z"})
      Put(name);
    h.fs.AddFile("/data/readme.txt", "read me");
    h.fs.AddFile("/data/DESCRIPT.ION", desc_file);
    h.Start();
  }
  /// The message row while the message waits for its key.
  std::string MessageOf(uint16_t key) {
    h.term.PushSnapshot();
    h.term.PushKey(' ');
    h.Key(key);
    EXPECT_EQ(h.term.snapshots.size(), 1u);
    if (h.term.snapshots.empty()) return "";
    const std::string row = h.term.snapshots.back().RowUtf8(25);
    h.term.snapshots.clear();
    const size_t first = row.find_first_not_of(" \xE2\x95\x90");
    const size_t last = row.find_last_not_of(" ");
    return first == std::string::npos ? "" : row.substr(first, last - first + 1);
  }
  std::string DescOf(const std::string& name) {
    h.Select(name);
    return std::string(h.editor.view.currentRecord->GetDesc());
  }
  BrowserHarness h;
};

// Alt-I takes the DIZ whole; a description the entry had goes to the
// buffer; an entry without a DIZ gets a message and stays. F2 then writes
// the descriptions taken, byte for byte.
TEST_F(ArchiveDizCommandsTest, AltITakesTheDizOfTheHighlightedArchive) {
  Start("described.zip Its own description\r\nreadme.txt Read me first\r\n");
  h.Select("m1.arj");
  h.Key(kKeyAltI);
  EXPECT_EQ(h.editor.view.currentRecord->GetDesc(), kGame);
  EXPECT_TRUE(h.editor.modified);
  EXPECT_TRUE(h.editor.pasteBuffer.empty());

  h.Select("described.zip");
  h.Key(kKeyAltI);
  EXPECT_EQ(h.editor.view.currentRecord->GetDesc(), kGame);
  EXPECT_EQ(h.editor.pasteBuffer, U"Its own description");

  h.Select("nested.zip");
  EXPECT_EQ(MessageOf(kKeyAltI), "No FILE_ID.DIZ in nested.zip");
  EXPECT_EQ(h.editor.view.currentRecord->GetDesc(), "");
  h.Select("readme.txt");
  EXPECT_EQ(MessageOf(kKeyAltI), "No FILE_ID.DIZ in readme.txt");
  EXPECT_EQ(h.editor.view.currentRecord->GetDesc(), "Read me first");

  h.Key(kKeyF2);
  EXPECT_EQ(h.fs.Contents("/data/DESCRIPT.ION"),
            std::string("described.zip ") + kGame + "\r\nm1.arj " + kGame +
                "\r\nreadme.txt Read me first\r\n");
}

// Alt-A fills every archive without description text and counts them; a
// description of its own stays. The CP437 DIZ of ansi.zip goes into a
// UTF-8 description file as its characters.
TEST_F(ArchiveDizCommandsTest, AltATakesEveryDizIntoTheFilesEncoding) {
  Start("\xEF\xBB\xBF" "described.zip Caf\xC3\xA9 own\r\n");
  EXPECT_EQ(MessageOf(kKeyAltA), "4 descriptions taken from FILE_ID.DIZ");
  EXPECT_TRUE(h.editor.modified);
  EXPECT_EQ(DescOf("ansi.zip"), "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90\xE2\x95\x97"
                                " HOT tool \xE2\x95\x91 BOX \xE2\x95\x91 v2");
  EXPECT_EQ(DescOf("described.zip"), "Caf\xC3\xA9 own");
  EXPECT_EQ(DescOf("plain.zip"), "");
  h.Key(kKeyF2);
  EXPECT_EQ(h.fs.Contents("/data/DESCRIPT.ION"),
            std::string("\xEF\xBB\xBF" "ansi.zip \xE2\x95\x94\xE2\x95\x90\xE2\x95\x90"
                        "\xE2\x95\x90\xE2\x95\x97 HOT tool \xE2\x95\x91 BOX \xE2\x95\x91 v2\r\n") +
                "deflated.zip " + kGame + "\r\ndescribed.zip Caf\xC3\xA9 own\r\nm1.arj " +
                kGame + "\r\npacked.7z " + kGame + "\r\n");

  // Nothing is left to take: one message for none.
  EXPECT_EQ(MessageOf(kKeyAltA), "No description taken from FILE_ID.DIZ");
}

// A CP437 description file holds the box characters as their bytes; one
// archive taken gives the message for one.
TEST_F(ArchiveDizCommandsTest, OneDescriptionIntoACodePageFile) {
  Start("m1.arj own\r\ndeflated.zip own\r\ndescribed.zip own\r\npacked.7z own\r\n");
  EXPECT_EQ(MessageOf(kKeyAltA), "1 description taken from FILE_ID.DIZ");
  EXPECT_EQ(DescOf("ansi.zip"), "\xC9\xCD\xCD\xCD\xBB HOT tool \xBA BOX \xBA v2");
}

}  // namespace
}  // namespace kestra
