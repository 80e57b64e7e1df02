#include "finder/archives/archive_crc.h"

#include <array>

namespace kestra {

namespace {

template <typename T, T kPolynomial>
constexpr std::array<T, 256> MakeTable() {
  std::array<T, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    T v = static_cast<T>(i);
    for (int bit = 0; bit < 8; ++bit) {
      v = (v & 1) ? static_cast<T>((v >> 1) ^ kPolynomial)
                  : static_cast<T>(v >> 1);
    }
    table[i] = v;
  }
  return table;
}

constexpr auto kTable32 = MakeTable<uint32_t, 0xEDB88320u>();
constexpr auto kTable16 = MakeTable<uint16_t, 0xA001u>();

}  // namespace

void Crc32::Add(uint8_t b) {
  state_ = kTable32[(state_ ^ b) & 0xFF] ^ (state_ >> 8);
}

void Crc32::Add(const uint8_t* bytes, size_t count) {
  uint32_t s = state_;
  for (size_t i = 0; i < count; ++i) {
    s = kTable32[(s ^ bytes[i]) & 0xFF] ^ (s >> 8);
  }
  state_ = s;
}

void Crc16::Add(uint8_t b) {
  state_ = static_cast<uint16_t>(kTable16[(state_ ^ b) & 0xFF] ^ (state_ >> 8));
}

}  // namespace kestra
