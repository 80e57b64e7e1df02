#include "finder/archives/archive_crc.h"

#include <string_view>

#include <gtest/gtest.h>

namespace kestra {
namespace {

// The published check values: the CRC of the nine bytes "123456789".
TEST(ArchiveCrcTest, CheckValuesOfBothCrcs) {
  constexpr std::string_view kCheck = "123456789";
  Crc32 whole;
  whole.Add(reinterpret_cast<const uint8_t*>(kCheck.data()), kCheck.size());
  EXPECT_EQ(whole.Value(), 0xCBF43926u);

  Crc32 bytewise;
  Crc16 crc16;
  for (char c : kCheck) {
    bytewise.Add(static_cast<uint8_t>(c));
    crc16.Add(static_cast<uint8_t>(c));
  }
  EXPECT_EQ(bytewise.Value(), 0xCBF43926u);
  EXPECT_EQ(crc16.Value(), 0xBB3D);
}

TEST(ArchiveCrcTest, NothingAddedGivesZero) {
  EXPECT_EQ(Crc32().Value(), 0u);
  EXPECT_EQ(Crc16().Value(), 0);
}

}  // namespace
}  // namespace kestra
