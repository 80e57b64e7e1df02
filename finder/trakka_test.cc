/*
 * Checks that ConfiguredDrives turns the [drives] section of a settings text into pairs of drive
 * letter and directory.
 */
#include "finder/trakka.h"

#include <gtest/gtest.h>

#include "library/settings.h"

namespace kestra {
namespace {

TEST(ConfiguredDrivesTest, OneLetterKeysWithTheirDirectoriesCaseKept) {
  SettingsStore store;
  store.ReadText(
      "[drives]\nd=/mnt/Data\nE = /srv/Dos \nfoo=/x\n1=/y\nf=\n"
      "[other]\ng=/not/drives\n",
      "KESTRA.INI", nullptr);
  // Only one-letter keys with a directory count. d becomes D, the spaces around E's value go, and
  // foo, 1, the empty f and another section's g are dropped.
  std::vector<std::pair<char, std::string>> expected = {{'D', "/mnt/Data"},
                                                        {'E', "/srv/Dos"}};
  EXPECT_EQ(expected, ConfiguredDrives(store));
}

}  // namespace
}  // namespace kestra
