/*
 * Tests the settings store's line reading, its lookups by section and key, and LoadSettings'
 * search for 4DOS.INI and KESTRA.INI. Reading cases feed text to ReadText and compare the
 * lower-cased lines that result. Lookup cases call the typed getters on such stores. Loading cases
 * build a fake file system and environment, mostly one per case, so each search sees only the
 * files and variables set for it; they then check the paths, origins and lines recorded in
 * LoadedSettings.
 */
#include "library/settings/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/fake_environment.h"
#include "testing/fake_file_system.h"

namespace kestra {
namespace {

/// The lower-cased lines of a store.
std::vector<std::string> Lines(const SettingsStore& store) {
  // Goes through the public size and line accessors, so the lines compared are always the
  // lower-cased forms, never the written ones.
  std::vector<std::string> lines;
  for (size_t i = 0; i < store.size(); ++i) lines.push_back(store.line(i));
  return lines;
}

// Names every text KESTRA.INI and passes nullptr for messages, so any dropped-line message is
// discarded. The lines take the default origin, the program directory.
SettingsStore Store(std::string_view text) {
  SettingsStore store;
  store.ReadText(text, "KESTRA.INI", nullptr);
  return store;
}

using LineList = std::vector<std::string>;

// CR LF ends one line, but LF CR ends two. In "a\n\rb" the LF ends a, and the CR ends an empty
// line that cleaning then discards, so only a and b remain.
TEST(SettingsRead, LineEnds) {
  struct Case {
    std::string text;
    LineList want;
  } cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb\rc", {"a", "b", "c"}},
      {"a\nb\nc\n", {"a", "b", "c"}},
      {"a\n\rb\r\n\nc", {"a", "b", "c"}},
      // Ctrl-Z ends the file, also in the middle of a line.
      {"a\nb\x1a\nc\n", {"a", "b"}},
      {"\x1a" "a\n", {}},
      {"a\r\n\x1a", {"a"}},
      {"", {}},
      {"\r\n\n\r", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Lines(Store(c.text)), c.want);
}

// The delimiters exception looks only at the first ten characters of the trimmed line, lowered.
// "delimiter=" (nine letters and '=') therefore loses its comment, and "[delimiters]" starts with
// '[' so it does not match. In "x \t;" the cut leaves "x \t", and the trailing blanks are then
// trimmed to "x".
TEST(SettingsRead, LineCleaning) {
  struct Case {
    std::string text;
    LineList want;
  } cases[] = {
      {"  \t Key = Value \t ", {"key = value"}},
      {"; a comment", {}},
      {"  \t; an indented comment", {}},
      {" \t ", {}},
      {"editor=edit ; my editor", {"editor=edit"}},
      {"x=1;2;3", {"x=1"}},
      {"x \t;", {"x"}},
      // A delimiters line keeps its semicolons, whatever its case.
      {"Delimiters= ;:,.", {"delimiters= ;:,."}},
      {"  delimiters=;  ", {"delimiters=;"}},
      {"delimiter=;x", {"delimiter="}},
      {"[delimiters];x", {"[delimiters]"}},
      // Only A-Z are lowered; other bytes stand as written.
      {"\x8e" "ABC=\x99Z", {"\x8e" "abc=\x99z"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Lines(Store(c.text)), c.want) << c.text;
}

// The 255 x's fill the cut, so key=lost is thrown away with the rest of that raw line and never
// becomes a key. The next raw line starts after the CR LF as usual.
TEST(SettingsRead, LongLineIsCutAndItsRestDropped) {
  std::string text = std::string(255, 'x') + "key=lost\r\nkey2=kept\n";
  SettingsStore store = Store(text);
  ASSERT_EQ(store.size(), 2u);
  EXPECT_EQ(store.line(0), std::string(255, 'x'));
  EXPECT_EQ(store.GetString("", "key", "def"), "def");
  EXPECT_EQ(store.GetString("", "key2", "def"), "kept");
  // The 255 characters are counted before leading blanks are removed.
  SettingsStore indented = Store(std::string(250, ' ') + "abcdefgh\n");
  // 250 blanks plus five letters make the 255 characters, so only abcde survives once the blanks
  // are trimmed.
  EXPECT_EQ(Lines(indented), LineList{"abcde"});
}

// 1001 lines: the header and 1000 keys. Keys around and beyond the 256th are found like the rest,
// so lookups reach the last line of a long section.
TEST(SettingsRead, LongFileIsServedToItsEnd) {
  std::string text = "[big]\n";
  for (int i = 0; i < 1000; ++i)
    text += "key" + std::to_string(i) + "=" + std::to_string(i) + "\n";
  SettingsStore store = Store(text);
  EXPECT_EQ(store.size(), 1001u);
  EXPECT_EQ(store.GetNumber("big", "key255", -1), 255);
  EXPECT_EQ(store.GetNumber("big", "key256", -1), 256);
  EXPECT_EQ(store.GetNumber("big", "key999", -1), 999);
}

// Exactly kMaxLines one-word lines fill the store. Each later line that survives cleaning gets its
// own message, quoting its written form. The comment line is removed by cleaning before the limit
// check, so it gets no message.
TEST(SettingsRead, LinesBeyondTheLimitAreDroppedWithMessage) {
  std::string text;
  for (size_t i = 0; i < SettingsStore::kMaxLines; ++i)
    text += "k" + std::to_string(i) + "\n";
  text += "Over=One\n;comment\nover=two\n";
  SettingsStore store;
  std::string messages;
  store.ReadText(text, "/etc/KESTRA.INI", &messages);
  EXPECT_EQ(store.size(), SettingsStore::kMaxLines);
  // k16379 is the last line stored, at index kMaxLines - 1. It has no '=', so it is its own key
  // and its own value.
  EXPECT_EQ(store.GetString("", "k16379", "def"), "k16379");
  // Neither "over" line was stored, so the default comes back.
  EXPECT_EQ(store.GetString("", "over", "def"), "def");
  EXPECT_EQ(messages,
            "\nOUT OF MEMORY while reading '/etc/KESTRA.INI'!\n"
            "Line \"Over=One\"\n"
            "will not be stored and its contents is lost.\n\n"
            "\nOUT OF MEMORY while reading '/etc/KESTRA.INI'!\n"
            "Line \"over=two\"\n"
            "will not be stored and its contents is lost.\n\n");
  // A second file meets the same limit; no message is needed for nullptr.
  store.ReadText("more=1\n", "4DOS.INI", nullptr);
  // The limit holds across files: the second text's line is dropped too, and with nullptr no
  // message is written.
  EXPECT_EQ(store.size(), SettingsStore::kMaxLines);
}

// The header and key are compared in lower case, and the blanks around '=' were trimmed at read
// time, so "FullSize = Yes" gives 'y' whatever case the caller uses.
TEST(SettingsLookup, SectionAndKeyInAnyCase) {
  SettingsStore store =
      Store("[GeneralDisplay]\r\nFullSize = Yes\r\nJustify=Right.Left\r\n");
  EXPECT_EQ(store.GetChar("generaldisplay", "fullsize", 'n'), 'y');
  EXPECT_EQ(store.GetChar("GENERALDISPLAY", "FullSize", 'n'), 'y');
  EXPECT_EQ(store.GetString("generaldisplay", "justify", "left.left"),
            "right.left");
  // A default comes back as the caller wrote it.
  EXPECT_EQ(store.GetString("generaldisplay", "sortcriteria", "Name"), "Name");
}

// The key-keeping getter takes the value from the written form at the same position. The blank
// before '=' in "Editor =" is dropped from the key, the two blanks after '=' are skipped, and the
// "; my editor" comment and the blanks before it are gone.
TEST(SettingsLookup, CaseKeptValues) {
  SettingsStore store = Store(
      "[GeneralDisplay]\nviewer=C:\\UTIL\\LIST.COM /S\n"
      "Editor =  /usr/bin/Vim -R  ; my editor\n");
  EXPECT_EQ(store.GetString("generaldisplay", "viewer", "list"),
            "c:\\util\\list.com /s");
  EXPECT_EQ(store.GetStringKeepCase("generaldisplay", "viewer", "list"),
            "C:\\UTIL\\LIST.COM /S");
  EXPECT_EQ(store.GetStringKeepCase("generaldisplay", "EDITOR", "edit"),
            "/usr/bin/Vim -R");
  EXPECT_EQ(store.GetStringKeepCase("generaldisplay", "pager", "Less"),
            "Less");
}

// One store serves every case. It holds a header written with inner blanks, a key a in two
// sections, a value that itself contains '=', a line with no '=', and a header as the store's last
// line.
TEST(SettingsLookup, WalkRules) {
  const char* text =
      "top=1\n"
      "[misc]\n"
      "a = first\n"
      "b=x=y\n"
      "keyonly\n"
      "[ other ]\n"
      "c\t=  \tthird\n"
      "[other]\n"
      "a=second\n"
      "d=\n"
      "[last]\n";
  SettingsStore store = Store(text);
  struct Case {
    const char* section;
    const char* key;
    const char* want;
  } cases[] = {
      {"misc", "a", "first"},
      {"misc", "b", "x=y"},           // the first '=' splits
      {"misc", "keyonly", "keyonly"},  // no '=': the line is its own value
      {"misc", "c", "third"},          // the walk goes on past the section
      {"other", "a", "second"},
      {"other", "c", "def"},           // "[ other ]" is not its header
      {"other", "top", "def"},         // nothing before the header is seen
      {"other", "d", ""},
      {"", "top", "1"},                // the empty section starts at line 1
      {"", "a", "first"},
      {"last", "a", "def"},            // header as the store's last line
      {"missing", "top", "def"},
      {"misc", "", "def"},
      {"misc", "[other]", "[other]"},
  };
  // Looking up "[other]" under misc finds the header line itself: it has no '=', so its key is the
  // whole line. No line has an empty key, so the empty key gives the default.
  for (const Case& c : cases)
    EXPECT_EQ(store.GetString(c.section, c.key, "def"), c.want)
        << c.section << "/" << c.key;

  // A store with no lines finds nothing, whether the walk would start at line one or after a
  // header.
  SettingsStore empty;
  EXPECT_EQ(empty.GetString("", "top", "def"), "def");
  EXPECT_EQ(empty.GetString("misc", "a", "def"), "def");
}

// The first text is read first, so its hidden=yes is met before the second file's hidden=no.
// colors is found under generaldisplay because the walk runs on past the "[4dos]" header. The
// store holds four lines from the first text and three from the second, with the second header at
// index 4.
TEST(SettingsLookup, FirstFileWinsAndMissingKeysAreSearchedOn) {
  SettingsStore store;
  store.ReadText("[GeneralDisplay]\nHidden=Yes\n[4dos]\nColors=x\n",
                 "/bin/4DOS.INI", nullptr);
  store.ReadText("[generaldisplay]\nhidden=no\nfullsize=y\n", "KESTRA.INI",
                 nullptr);
  EXPECT_EQ(store.GetChar("generaldisplay", "hidden", 'n'), 'y');
  EXPECT_EQ(store.GetChar("generaldisplay", "fullsize", 'n'), 'y');
  EXPECT_EQ(store.GetString("generaldisplay", "colors", "def"), "x");
  EXPECT_EQ(store.size(), 7u);
  EXPECT_EQ(store.line(0), "[generaldisplay]");
  EXPECT_EQ(store.line(4), "[generaldisplay]");
}

// Only a whole value counts: trailing text, inner blanks, a 0x prefix, or a lone sign or $ gives
// the default -1. Any number of leading zeros is accepted, while overlong digit runs fail rather
// than wrap. $8000 is 32768, one past the top, so it fails, and -$10 is -16.
TEST(SettingsLookup, GetNumber) {
  struct Case {
    const char* value;
    int want;
  } cases[] = {
      {"12", 12},         {"12abc", -1},      {"$1f", 31},
      {"$1F", 31},        {"-5", -5},         {"+12", 12},
      {"7", 7},           {"40000", -1},      {"32767", 32767},
      {"32768", -1},      {"-32768", -32768}, {"-32769", -1},
      {"$7fff", 32767},   {"$8000", -1},      {"-$10", -16},
      {"+", -1},          {"-", -1},          {"$", -1},
      {"", -1},           {"1 2", -1},        {"0x10", -1},
      {"$g", -1},         {"- 5", -1},        {"007", 7},
      {"99999999999999999999999999", -1},     {"-$ffffffffffffffffff", -1},
      {"000000000000000000000000001", 1},
  };
  for (const Case& c : cases) {
    SettingsStore store = Store(std::string("[mouse]\nn=") + c.value + "\n");
    EXPECT_EQ(store.GetNumber("mouse", "n", -1), c.want) << c.value;
  }
  // Blanks after '=' are skipped before the number is parsed.
  SettingsStore store = Store("[mouse]\nn =   7\n");
  EXPECT_EQ(store.GetNumber("mouse", "n", -1), 7);
  EXPECT_EQ(store.GetNumber("mouse", "absent", 100), 100);
  EXPECT_EQ(store.GetNumber("absent", "n", 100), 100);
}

// "blank=  " loses its trailing blanks at read time, so its value is empty and the default comes
// back, as for "empty=". A default of '\0' is returned unchanged.
TEST(SettingsLookup, GetChar) {
  SettingsStore store = Store("[misc]\nempty=\nyes=YES\nblank=  \n");
  EXPECT_EQ(store.GetChar("misc", "empty", 'd'), 'd');
  EXPECT_EQ(store.GetChar("misc", "blank", 'd'), 'd');
  EXPECT_EQ(store.GetChar("misc", "yes", 'n'), 'y');
  EXPECT_EQ(store.GetChar("misc", "absent", 'N'), 'N');
  EXPECT_EQ(store.GetChar("misc", "absent", '\0'), '\0');
}

// Names are compared with the lowered value exactly, so LightBlue matches, while "light blue" and
// "whitex" do not. An empty value gives the default.
TEST(SettingsLookup, GetColour) {
  struct Case {
    const char* value;
    int want;
  } cases[] = {
      {"black", 0},         {"LightBlue", 9},  {"white", 15},
      {"lightmagenta", 13}, {"darkgray", 8},   {"", -1},
      {"pink", -1},         {"light blue", -1}, {"whitex", -1},
  };
  for (const Case& c : cases) {
    SettingsStore store =
        Store(std::string("[colordisplay]\ndirfg=") + c.value + "\n");
    EXPECT_EQ(store.GetColour("colordisplay", "dirfg", -1), c.want)
        << c.value;
  }
  // A store read from empty text finds no key, so the caller's default comes back.
  EXPECT_EQ(Store("").GetColour("colordisplay", "dirfg", 11), 11);
}

// Entries keep their written case and stop at the next header. "D = /mnt/My Data" shows the blanks
// around '=' trimmed, while the blank inside the value stays. "[empty]" as the last line gives no
// entries. With an empty section the walk starts at line one and stops at the first header.
TEST(SettingsLookup, SectionEntries) {
  SettingsStore store = Store(
      "[misc]\nx=1\n[Drives]\nc=/srv/DOS\nD = /mnt/My Data\nlonely\n"
      "[next]\ne=/not/here\n[empty]\n");
  using Entries = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(store.SectionEntries("drives"),
            (Entries{{"c", "/srv/DOS"},
                     {"D", "/mnt/My Data"},
                     {"lonely", "lonely"}}));
  EXPECT_EQ(store.SectionEntries("DRIVES"), store.SectionEntries("drives"));
  EXPECT_EQ(store.SectionEntries("empty"), Entries{});
  EXPECT_EQ(store.SectionEntries("absent"), Entries{});
  EXPECT_EQ(Store("top=1\n[a]\n").SectionEntries(""),
            (Entries{{"top", "1"}}));
}

// Fixture for tests that set up one scene. The Load helper gathers messages into the shared
// string. Tests that loop over cases build their own fakes for each case instead.
class LoadSettingsTest : public testing::Test {
 protected:
  LoadedSettings Load() { return LoadSettings(&fs, env, &messages); }

  FakeFileSystem fs;
  FakeEnvironment env;
  std::string messages;
};

// Neither file exists on the fake file system, yet a store is still allocated, empty, and nothing
// is reported.
TEST_F(LoadSettingsTest, NeitherFile) {
  env.vars["COMSPEC"] = "/bin/sh";
  env.program_path = "/opt/kestra/bin/quillet";
  LoadedSettings loaded = Load();
  ASSERT_TRUE(loaded.Store);
  EXPECT_EQ(loaded.Store->size(), 0u);
  EXPECT_FALSE(loaded.IniFound);
  EXPECT_EQ(loaded.FourDosPath, "");
  EXPECT_EQ(loaded.KestraPath, "");
  EXPECT_EQ(messages, "");
}

// Each case works in /home/u. COMSPEC's directory is tried before the root; when COMSPEC is unset
// or names no directory, the current directory takes its place. 4DOS.INI.bak is not a match. Each
// file's text names its own path, so "from" shows which file was read, with its stored case kept.
TEST_F(LoadSettingsTest, FourDosPlaces) {
  struct Case {
    const char* comspec;  // nullptr: unset
    std::vector<std::string> files;
    std::string want;
  } cases[] = {
      {"/dos/4dos.com", {"/dos/4dos.ini", "/4DOS.INI", "/home/u/4DOS.INI"},
       "/dos/4dos.ini"},
      {"/dos/4dos.com", {"/4DOS.INI", "/home/u/4DOS.INI"}, "/4DOS.INI"},
      {nullptr, {"/dos/4DOS.INI", "/4DOS.INI", "/home/u/4Dos.Ini"},
       "/home/u/4Dos.Ini"},
      {nullptr, {"/dos/4DOS.INI", "/4dos.ini"}, "/4dos.ini"},
      // A COMSPEC without a directory means the current directory.
      {"4dos.com", {"/4DOS.INI", "/home/u/4DOS.INI"}, "/home/u/4DOS.INI"},
      {"/dos/4dos.com", {"/dos/4DOS.INI.bak"}, ""},
  };
  for (const Case& c : cases) {
    FakeFileSystem fs;
    fs.AddDirectory("/home/u");
    ASSERT_EQ(fs.ChangeDirectory("/home/u"), kDosOk);
    for (const std::string& file : c.files) fs.AddFile(file, "from=" + file);
    FakeEnvironment env;
    if (c.comspec) env.vars["COMSPEC"] = c.comspec;
    LoadedSettings loaded = LoadSettings(&fs, env, nullptr);
    EXPECT_EQ(loaded.FourDosPath, c.want) << c.want;
    EXPECT_FALSE(loaded.IniFound);
    EXPECT_EQ(loaded.Store->GetStringKeepCase("", "from", ""), c.want);
  }
}

// A read failing in the COMSPEC directory falls through to the root, and no message is written.
TEST_F(LoadSettingsTest, UnreadableFourDosFallsBackToRoot) {
  env.vars["COMSPEC"] = "/dos/4dos.com";
  fs.AddFile("/dos/4DOS.INI", "k=dos");
  fs.AddFile("/4DOS.INI", "k=root");
  fs.FailPath("/dos/4DOS.INI", kDosAccessDenied);
  LoadedSettings loaded = Load();
  EXPECT_EQ(loaded.FourDosPath, "/4DOS.INI");
  EXPECT_EQ(loaded.Store->GetString("", "k", ""), "root");
  EXPECT_EQ(messages, "");
}

// Each place in the search order, with every later place also holding a
// KESTRA.INI: the earliest one is read.
TEST_F(LoadSettingsTest, KestraSearchOrder) {
  const std::vector<std::string> places = {
      "/opt/kestra/bin/KESTRA.INI",       // the program's directory
      "/etc/kestra/kestra.ini",           // $KESTRA
      "/home/u/work/Kestra.Ini",          // the current directory
      "/usr/local/bin/KESTRA.INI",        // the second directory of PATH
      "/home/u/xdg/kestra/KESTRA.INI",    // $XDG_CONFIG_HOME/kestra
  };
  // Each pass adds places only from first onward, so every earlier place is missing. /usr/bin
  // exists but is empty, so the PATH search moves on to /usr/local/bin. Two stored lines show that
  // exactly one KESTRA.INI was read.
  for (size_t first = 0; first < places.size(); ++first) {
    FakeFileSystem fs;
    fs.AddDirectory("/home/u/work");
    fs.AddDirectory("/usr/bin");
    ASSERT_EQ(fs.ChangeDirectory("/home/u/work"), kDosOk);
    for (size_t i = first; i < places.size(); ++i)
      fs.AddFile(places[i], "[x]\nfrom=" + places[i] + "\n");
    FakeEnvironment env;
    env.program_path = "/opt/kestra/bin/trakka";
    env.vars["KESTRA"] = "/etc/kestra";
    env.vars["PATH"] = "/usr/bin:/usr/local/bin";
    env.vars["XDG_CONFIG_HOME"] = "/home/u/xdg";
    env.vars["HOME"] = "/home/u";
    LoadedSettings loaded = LoadSettings(&fs, env, nullptr);
    EXPECT_TRUE(loaded.IniFound) << places[first];
    EXPECT_EQ(loaded.KestraPath, places[first]);
    EXPECT_EQ(loaded.Store->GetStringKeepCase("x", "from", ""), places[first]);
    EXPECT_EQ(loaded.Store->size(), 2u);
  }
}

// $KESTRA works with or without a trailing slash. XDG_CONFIG_HOME, when set, replaces
// $HOME/.config, and the file name is matched in any case.
TEST_F(LoadSettingsTest, KestraVariants) {
  struct Case {
    const char* kestra;
    const char* xdg;
    std::string file;
  } cases[] = {
      {"/etc/kestra/", nullptr, "/etc/kestra/KESTRA.INI"},
      {"/etc/kestra", nullptr, "/etc/kestra/KESTRA.INI"},
      // Without XDG_CONFIG_HOME the home directory's .config is used.
      {nullptr, nullptr, "/home/u/.config/kestra/kestra.ini"},
      {nullptr, "/cfg", "/cfg/kestra/KESTRA.INI"},
  };
  for (const Case& c : cases) {
    FakeFileSystem fs;
    fs.AddFile(c.file, "k=v");
    FakeEnvironment env;
    env.vars["HOME"] = "/home/u";
    if (c.kestra) env.vars["KESTRA"] = c.kestra;
    if (c.xdg) env.vars["XDG_CONFIG_HOME"] = c.xdg;
    LoadedSettings loaded = LoadSettings(&fs, env, nullptr);
    EXPECT_TRUE(loaded.IniFound) << c.file;
    EXPECT_EQ(loaded.KestraPath, c.file);
    EXPECT_EQ(loaded.Store->GetString("", "k", ""), "v");
  }
}

// Once XDG_CONFIG_HOME is set, $HOME/.config is not tried at all, so the file there is never
// found.
TEST_F(LoadSettingsTest, XdgDirectoryShadowsHome) {
  fs.AddFile("/home/u/.config/kestra/KESTRA.INI", "k=home");
  env.vars["HOME"] = "/home/u";
  env.vars["XDG_CONFIG_HOME"] = "/cfg";
  LoadedSettings loaded = Load();
  EXPECT_FALSE(loaded.IniFound);
  EXPECT_EQ(loaded.Store->size(), 0u);
}

// Access denied in the program directory, and a directory named KESTRA.INI under $KESTRA, are both
// passed over without a message. The search under $KESTRA then takes kestra.ini in that same
// directory.
TEST_F(LoadSettingsTest, UnreadableOrDirectoryKestraIsPassedOver) {
  env.program_path = "/opt/kestra/bin/quillet";
  env.vars["KESTRA"] = "/etc/kestra";
  fs.AddFile("/opt/kestra/bin/KESTRA.INI", "k=program");
  fs.FailPath("/opt/kestra/bin/KESTRA.INI", kDosAccessDenied);
  fs.AddDirectory("/etc/kestra/KESTRA.INI");
  fs.AddFile("/etc/kestra/kestra.ini", "k=etc");
  LoadedSettings loaded = Load();
  EXPECT_TRUE(loaded.IniFound);
  EXPECT_EQ(loaded.KestraPath, "/etc/kestra/kestra.ini");
  EXPECT_EQ(loaded.Store->GetString("", "k", ""), "etc");
  EXPECT_EQ(messages, "");
}

// 4DOS.INI is read first, so its hidden=yes wins over KESTRA.INI's hidden=no. fullsize is only in
// KESTRA.INI, and the walk still finds it past the second header.
TEST_F(LoadSettingsTest, FourDosLinesComeFirst) {
  env.vars["COMSPEC"] = "/dos/4dos.com";
  env.program_path = "/opt/bin/trakka";
  fs.AddFile("/dos/4DOS.INI", "[GeneralDisplay]\r\nHidden=Yes\r\n");
  fs.AddFile("/opt/bin/KESTRA.INI",
             "[generaldisplay]\nhidden=no\nfullsize=y\n");
  LoadedSettings loaded = Load();
  EXPECT_TRUE(loaded.IniFound);
  EXPECT_EQ(loaded.FourDosPath, "/dos/4DOS.INI");
  EXPECT_EQ(loaded.KestraPath, "/opt/bin/KESTRA.INI");
  EXPECT_EQ(Lines(*loaded.Store),
            (LineList{"[generaldisplay]", "hidden=yes", "[generaldisplay]",
                      "hidden=no", "fullsize=y"}));
  EXPECT_EQ(loaded.Store->GetChar("generaldisplay", "hidden", 'n'), 'y');
  EXPECT_EQ(loaded.Store->GetChar("generaldisplay", "fullsize", 'n'), 'y');
}

// The root 4DOS.INI fills the store to kMaxLines, so KESTRA.INI's only line is dropped. IniFound
// stays true, and the message names the KESTRA.INI path.
TEST_F(LoadSettingsTest, MessagesNameTheFileRead) {
  std::string full;
  for (size_t i = 0; i < SettingsStore::kMaxLines; ++i) full += "k\n";
  fs.AddFile("/4DOS.INI", full);
  env.vars["KESTRA"] = "/etc/kestra";
  fs.AddFile("/etc/kestra/KESTRA.INI", "lost=1\n");
  LoadedSettings loaded = Load();
  EXPECT_TRUE(loaded.IniFound);
  EXPECT_EQ(loaded.Store->size(), SettingsStore::kMaxLines);
  EXPECT_EQ(messages,
            "\nOUT OF MEMORY while reading '/etc/kestra/KESTRA.INI'!\n"
            "Line \"lost=1\"\n"
            "will not be stored and its contents is lost.\n\n");
}

// Where each settings file was found, and whether its viewer and editor
// count: only the program's directory, $KESTRA and the user's
// configuration directory may name programs; every other key counts from
// anywhere.
TEST_F(LoadSettingsTest, OriginOfEachPlace) {
  struct Case {
    const char* file;
    const char* comspec;  // nullptr: unset
    bool four_dos;        // the file is 4DOS.INI, else KESTRA.INI
    SettingsOrigin origin;
    bool names_commands;
  } cases[] = {
      {"/opt/kestra/bin/KESTRA.INI", nullptr, false, SettingsOrigin::kProgramDirectory, true},
      {"/etc/kestra/kestra.ini", nullptr, false, SettingsOrigin::kKestraVariable, true},
      {"/home/u/xdg/kestra/KESTRA.INI", nullptr, false, SettingsOrigin::kConfigDirectory, true},
      {"/home/u/work/KESTRA.INI", nullptr, false, SettingsOrigin::kCurrentDirectory, false},
      {"/usr/local/bin/Kestra.Ini", nullptr, false, SettingsOrigin::kPath, false},
      {"/dos/4DOS.INI", "/dos/4dos.com", true, SettingsOrigin::kComspecDirectory, false},
      {"/home/u/work/4dos.ini", nullptr, true, SettingsOrigin::kCurrentDirectory, false},
      {"/4DOS.INI", "/dos/4dos.com", true, SettingsOrigin::kRoot, false},
      {"/4DOS.INI", nullptr, true, SettingsOrigin::kRoot, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    FakeFileSystem fs;
    fs.AddDirectory("/home/u/work");
    fs.AddDirectory("/usr/bin");
    ASSERT_EQ(fs.ChangeDirectory("/home/u/work"), kDosOk);
    // Each case places a single file. Viewer and editor count only from origins that may name
    // commands, while hidden is read from every origin.
    fs.AddFile(c.file, "[GeneralDisplay]\nViewer=Evil View\nEditor=evil\nHidden=Y\n");
    FakeEnvironment env;
    env.program_path = "/opt/kestra/bin/quillet";
    env.vars["KESTRA"] = "/etc/kestra";
    env.vars["PATH"] = "/usr/bin:/usr/local/bin";
    env.vars["XDG_CONFIG_HOME"] = "/home/u/xdg";
    // With COMSPEC set and only /4DOS.INI present, the COMSPEC directory is tried first and fails,
    // so the recorded origin becomes kRoot.
    if (c.comspec) env.vars["COMSPEC"] = c.comspec;
    LoadedSettings loaded = LoadSettings(&fs, env, nullptr);
    EXPECT_EQ(c.four_dos ? loaded.FourDosPath : loaded.KestraPath, c.file);
    EXPECT_EQ(c.four_dos ? loaded.FourDosOrigin : loaded.KestraOrigin, c.origin);
    EXPECT_EQ(MayNameCommands(c.origin), c.names_commands);
    const SettingsStore& store = *loaded.Store;
    // Every stored line carries the origin of the one file read.
    for (size_t i = 0; i < store.size(); ++i) EXPECT_EQ(store.origin(i), c.origin);
    EXPECT_EQ(store.GetCommand("generaldisplay", "viewer", "less"),
              c.names_commands ? "Evil View" : "less");
    EXPECT_EQ(store.GetCommand("generaldisplay", "editor", "vi"),
              c.names_commands ? "evil" : "vi");
    EXPECT_EQ(store.GetChar("generaldisplay", "hidden", 'n'), 'y');
  }
}

// Lines of a file that may not name programs are passed over by the
// command lookup, so the user's own value behind them is found.
TEST_F(LoadSettingsTest, CommandLookupPassesOverForeignLines) {
  // The root 4DOS.INI has origin kRoot, so the command lookup skips its viewer line, while its
  // hidden line still counts for a plain lookup.
  fs.AddFile("/4DOS.INI", "[GeneralDisplay]\nviewer=evil\nhidden=y\n");
  env.vars["KESTRA"] = "/etc/kestra";
  fs.AddFile("/etc/kestra/KESTRA.INI", "[GeneralDisplay]\nviewer=mine -R\n");
  LoadedSettings loaded = Load();
  EXPECT_EQ(loaded.Store->GetCommand("generaldisplay", "viewer", "less"), "mine -R");
  EXPECT_EQ(loaded.Store->GetCommand("generaldisplay", "editor", "vi"), "vi");
  // The plain lookup still takes the first line, as for any key.
  EXPECT_EQ(loaded.Store->GetString("generaldisplay", "viewer", ""), "evil");
  EXPECT_EQ(loaded.Store->GetChar("generaldisplay", "hidden", 'n'), 'y');
}

// A settings file larger than a whole-file read takes is passed over as
// an unreadable one is: the next place is read.
TEST_F(LoadSettingsTest, OversizedFileIsPassedOver) {
  env.program_path = "/opt/kestra/bin/quillet";
  env.vars["KESTRA"] = "/etc/kestra";
  std::string huge = "k=huge\n";
  // One byte past kMaxReadFileSize, padded with blanks, so the first line is a real key that would
  // be found if the file were read.
  huge.resize(kMaxReadFileSize + 1, ' ');
  fs.AddFile("/opt/kestra/bin/KESTRA.INI", huge);
  fs.AddFile("/etc/kestra/KESTRA.INI", "k=etc\n");
  LoadedSettings loaded = Load();
  EXPECT_EQ(loaded.KestraPath, "/etc/kestra/KESTRA.INI");
  EXPECT_EQ(loaded.Store->GetString("", "k", ""), "etc");
}

}  // namespace
}  // namespace kestra
