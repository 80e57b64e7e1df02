/*
 * Tests the header and usage texts. For the header it checks the line counts and positions with
 * one or several patterns, the drive modes and the filters. For the usage text it checks that it
 * uses POSIX switches and separators.
 */
#include "finder/usage.h"

#include <gtest/gtest.h>

#include <string>

#include "library/program/version.h"

namespace kestra {
namespace {

TEST(HeaderTest, OnePatternAndPath) {
  FinderOptions opts;
  opts.StartDir = "/home/u/";
  std::vector<std::string> lines = HeaderLines(opts);
  // The banner, a blank line, two notice lines and another blank line make five fixed lines; the
  // names line and the path line bring the count to seven.
  ASSERT_EQ(7u, lines.size());
  EXPECT_EQ(std::string("TRAKKA ") + kVersion + "  Copyright (c) 2026 the KESTRA developers",
            lines[0]);
  EXPECT_EQ("", lines[1]);
  EXPECT_EQ("", lines[4]);
  EXPECT_EQ("Filename  = *.*.", lines[5]);
  EXPECT_EQ("Path     = /home/u/", lines[6]);
}

TEST(HeaderTest, SeveralPatternsSearchAndAttributes) {
  FinderOptions opts;
  opts.StartDir = "/";
  opts.Patterns = {"*.txt", "a*.*"};
  opts.DescSearch = "Foo";
  opts.AttrFilter = true;
  opts.AttrText = "r..a";
  std::vector<std::string> lines = HeaderLines(opts);
  // The description line and the attribute line raise the count to nine.
  ASSERT_EQ(9u, lines.size());
  EXPECT_EQ("Filenames = *.txt, a*.*.", lines[5]);
  EXPECT_EQ("Path      = /", lines[6]);
  EXPECT_EQ("Searching for descriptions containing the string 'Foo'", lines[7]);
  EXPECT_EQ("Attributes= r..a", lines[8]);
}

TEST(HeaderTest, DrivesReplaceThePath) {
  FinderOptions opts;
  opts.FixedDrives = true;
  EXPECT_EQ("Scanning fixed drives.", HeaderLines(opts)[6]);
  // FixedDrives stays set, so this also checks that AllDrives takes precedence.
  opts.AllDrives = true;
  EXPECT_EQ("Scanning all drives.", HeaderLines(opts)[6]);
}

TEST(UsageTest, SwitchCharacterAndSeparatorArePosix) {
  std::vector<std::string> lines = UsageLines();
  ASSERT_EQ(24u, lines.size());
  EXPECT_EQ(
      "usage: TRAKKA [-a:[-]rash][-zx][-s][-b][-ddesc][-f][-m:nn][-?] "
      "[start dir/]{filenames}",
      lines[6]);
  // No line may hold a backslash or begin its option text with " /", the slash form of a switch.
  for (const std::string& line : lines) {
    EXPECT_EQ(std::string::npos, line.find('\\')) << line;
    EXPECT_FALSE(line.size() > 1 && line[0] == ' ' && line[1] == '/') << line;
  }
}

}  // namespace
}  // namespace kestra
