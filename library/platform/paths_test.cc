#include "library/platform/paths.h"

#include <gtest/gtest.h>

#include "testing/fake_environment.h"
#include "testing/fake_file_system.h"

namespace kestra {
namespace {

TEST(Paths, SplitNameAndSplitPath) {
  struct Case {
    const char* path;
    const char* dir;
    const char* name;
    const char* ext;
  } cases[] = {
      {"archive.tar.gz", "", "archive.tar", ".gz"},
      {".profile", "", ".profile", ""},
      {".", "", ".", ""},
      {"..", "", "..", ""},
      {"name.", "", "name", "."},
      {"README", "", "README", ""},
      {"a.b", "", "a", ".b"},
      {"..x", "", ".", ".x"},
      {"a.", "", "a", "."},
      {"...", "", "..", "."},
      {".a.b", "", ".a", ".b"},
      {"", "", "", ""},
      {"/", "/", "", ""},
      {"/usr/lib/libc.so.6", "/usr/lib/", "libc.so", ".6"},
      {"dir.d/file", "dir.d/", "file", ""},
      {"dir.d/", "dir.d/", "", ""},
      {"/home/u/.bashrc", "/home/u/", ".bashrc", ""},
      {"sub/..", "sub/", "..", ""},
  };
  for (const Case& c : cases) {
    const SplitPathResult r = SplitPath(c.path);
    EXPECT_EQ(r.Dir, c.dir) << c.path;
    EXPECT_EQ(r.Name, c.name) << c.path;
    EXPECT_EQ(r.Ext, c.ext) << c.path;
  }
  std::string base = "stale", ext = "stale";
  SplitName("notes.txt", &base, &ext);
  EXPECT_EQ(base, "notes");
  EXPECT_EQ(ext, ".txt");
  SplitName("notes", &base, &ext);
  EXPECT_EQ(ext, "");
}

TEST(Paths, JoinPath) {
  struct Case {
    const char* dir;
    const char* name;
    const char* want;
  } cases[] = {
      {"/", "x", "/x"},       {"/a", "x", "/a/x"},     {"/a/", "x", "/a/x"},
      {"/a//", "/x", "/a/x"}, {"", "x", "x"},          {"rel", "x", "rel/x"},
      {"/a", "", "/a/"},      {"/", "", "/"},          {"//", "x", "/x"},
  };
  for (const Case& c : cases) EXPECT_EQ(JoinPath(c.dir, c.name), c.want) << c.dir << "|" << c.name;
}

TEST(Paths, NormalizePath) {
  struct Case {
    const char* base;
    const char* path;
    const char* want;
  } cases[] = {
      {"/home/u", "docs", "/home/u/docs"},
      {"/home/u/", "./docs/../pics/", "/home/u/pics"},
      {"/home/u", "../../../..", "/"},
      {"/home/u", "/etc//init.d/./", "/etc/init.d"},
      {"/home/u", "", "/home/u"},
      {"/", ".", "/"},
      {"/", "..", "/"},
      {"/a", "b/../../c", "/c"},
      {"/a", "...", "/a/..."},
      {"rel", "x", "/rel/x"},
      {"", "", "/"},
  };
  for (const Case& c : cases) EXPECT_EQ(NormalizePath(c.base, c.path), c.want) << c.base << "|" << c.path;
}

TEST(Paths, DirectoryTexts) {
  EXPECT_EQ(WithoutTrailingSlash("/"), "");
  EXPECT_EQ(WithoutTrailingSlash("/home/u/"), "/home/u");
  EXPECT_EQ(WithoutTrailingSlash("/home/u"), "/home/u");
  EXPECT_EQ(DisplayDirectory("/"), "/");
  EXPECT_EQ(DisplayDirectory("/home/u/"), "/home/u");
  EXPECT_EQ(DisplayDirectory(""), "/");
}

TEST(Paths, FindNameIgnoringCasePrefersExactThenUpperThenLower) {
  FakeFileSystem fs;
  // Sorted order puts the odd-case forms first, so order alone cannot give
  // the right answer.
  for (const char* name : {"DeScRiPt.IoN", "DESCRIPT.ION", "Descript.ion", "descript.ion"})
    fs.AddFile(std::string("/all/") + name, "");
  fs.AddFile("/mixed/Descript.ion", "");
  fs.AddFile("/mixed/descript.ion", "");
  fs.AddFile("/odd/dEscript.ion", "");
  fs.AddFile("/odd/deScript.ion", "");
  fs.AddDirectory("/dironly/DESCRIPT.ION");
  fs.AddFile("/dironly/descript.ionx", "");

  EXPECT_EQ(FindNameIgnoringCase(&fs, "/all", "Descript.ion"), "Descript.ion");
  EXPECT_EQ(FindNameIgnoringCase(&fs, "/all", "descript.ION"), "DESCRIPT.ION");
  EXPECT_EQ(FindNameIgnoringCase(&fs, "/mixed", "DESCRIPT.ION"), "descript.ion");
  EXPECT_EQ(FindNameIgnoringCase(&fs, "/odd", "DESCRIPT.ION"), "dEscript.ion");
  EXPECT_EQ(FindNameIgnoringCase(&fs, "/dironly", "descript.ion"), "");
  EXPECT_EQ(FindNameIgnoringCase(&fs, "/dironly", "descript.ion", false), "DESCRIPT.ION");
  EXPECT_EQ(FindNameIgnoringCase(&fs, "/none", "descript.ion"), "");
  EXPECT_EQ(FindNameIgnoringCase(&fs, "/all", ""), "");
}

TEST(Paths, SearchAlongPath) {
  FakeFileSystem fs;
  fs.AddFile("/home/u/work/notes", "");
  fs.AddFile("/opt/kestra/Kestra.Ini", "");
  fs.AddFile("/usr/bin/KESTRA.INI", "");
  fs.AddFile("/home/u/bin/kestra.ini", "");
  fs.AddDirectory("/etc/KESTRA.INI");  // a directory is not the file
  ASSERT_EQ(fs.ChangeDirectory("/home/u/work"), kDosOk);
  FakeEnvironment env;

  env.vars["PATH"] = "/etc:/opt/kestra:/usr/bin";
  EXPECT_EQ(SearchAlongPath(&fs, env, "KESTRA.INI"), "/opt/kestra/Kestra.Ini");
  env.vars["PATH"] = "/nowhere::../bin:/usr/bin";
  EXPECT_EQ(SearchAlongPath(&fs, env, "KESTRA.INI"), "/home/u/bin/kestra.ini");
  env.vars["PATH"] = "";
  EXPECT_EQ(SearchAlongPath(&fs, env, "KESTRA.INI"), "");
  env.vars["PATH"] = "/usr/bin";
  EXPECT_EQ(SearchAlongPath(&fs, env, "notes"), "/home/u/work/notes");  // current dir first
  fs.AddFile("/home/u/work/kestra.INI", "");
  EXPECT_EQ(SearchAlongPath(&fs, env, "KESTRA.INI"), "/home/u/work/kestra.INI");
  EXPECT_EQ(SearchAlongPath(&fs, env, "../bin/kestra.ini"), "");
  EXPECT_EQ(SearchAlongPath(&fs, env, ""), "");
}

}  // namespace
}  // namespace kestra
