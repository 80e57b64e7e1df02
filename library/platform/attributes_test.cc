/*
 * Table tests for both directions of the attribute mapping. Each case gives a mode and a name, or
 * a mode and an attribute byte, with the exact result expected. A failure prints the mode in
 * octal.
 */
#include "library/platform/attributes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "library/platform/dos_types.h"

namespace kestra {
namespace {

// Only the owner's write bit decides read-only: 0466 is read-only although group and others may
// write, and 0200 is not. "." and ".." are not hidden, but "..." is. The description file's name
// counts in any case, and only at exactly twelve characters.
TEST(Attributes, FromModeAndName) {
  struct Case {
    mode_t mode;
    const char* name;
    uint8_t want;
  } cases[] = {
      {S_IFREG | 0644, "file.txt", 0},
      {S_IFREG | 0444, "file.txt", kAttrReadOnly},
      {S_IFREG | 0466, "file.txt", kAttrReadOnly},  // only the owner counts
      {S_IFREG | 0200, "file.txt", 0},
      {S_IFDIR | 0755, "sub", kAttrDirectory},
      {S_IFDIR | 0555, "sub", kAttrDirectory | kAttrReadOnly},
      {S_IFREG | 0644, ".profile", kAttrHidden},
      {S_IFDIR | 0700, ".cache", kAttrHidden | kAttrDirectory},
      {S_IFDIR | 0755, ".", kAttrDirectory},
      {S_IFDIR | 0755, "..", kAttrDirectory},
      {S_IFREG | 0644, "...", kAttrHidden},
      {S_IFREG | 0644, "DESCRIPT.ION", kAttrHidden},
      {S_IFREG | 0644, "descript.ion", kAttrHidden},
      {S_IFREG | 0444, "Descript.Ion", kAttrHidden | kAttrReadOnly},
      {S_IFREG | 0644, "descript.ion.bak", 0},
      {S_IFREG | 0644, "xdescript.ion", 0},
      {S_IFREG | 0644, "descript.old", 0},
      {S_IFREG | 0644, "", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AttributesFromMode(c.mode, c.name), c.want) << c.name << " " << std::oct << c.mode;
  }
}

TEST(Attributes, SystemAndArchiveAreNeverSet) {
  // The modes range from every permission bit set to none, over a file, a directory, a symlink and
  // a FIFO. ".x" sets hidden, yet system, archive and volume stay clear.
  for (mode_t mode : {S_IFREG | 07777, S_IFDIR | 0, S_IFLNK | 0777, S_IFIFO | 0600}) {
    EXPECT_EQ(AttributesFromMode(mode, ".x") & (kAttrSystem | kAttrArchive | kAttrVolume), 0);
  }
}

// Clearing read-only adds only the owner's write bit: 0444 becomes 0644, not 0666. Setting it
// removes all three write bits, so 0666 becomes 0444. Setuid in 04755 and the file type survive.
TEST(Attributes, ModeWithAttributes) {
  struct Case {
    mode_t mode;
    uint8_t attr;
    mode_t want;
  } cases[] = {
      {S_IFREG | 0444, 0, S_IFREG | 0644},  // clearing r adds owner write
      {S_IFREG | 0444, kAttrArchive, S_IFREG | 0644},
      {S_IFREG | 0644, kAttrReadOnly, S_IFREG | 0444},
      {S_IFREG | 0666, kAttrReadOnly | kAttrHidden, S_IFREG | 0444},
      {S_IFREG | 0640, kAttrHidden | kAttrArchive, S_IFREG | 0640},  // no change
      {S_IFREG | 0640, kAttrSystem, S_IFREG | 0640},
      {S_IFREG | 04755, kAttrReadOnly, S_IFREG | 04555},  // other bits kept
  };
  for (const Case& c : cases) {
    // int() prints the attribute byte as a number rather than as a character.
    EXPECT_EQ(ModeWithAttributes(c.mode, c.attr), c.want)
        << std::oct << c.mode << " attr " << int(c.attr);
  }
}

}  // namespace
}  // namespace kestra
