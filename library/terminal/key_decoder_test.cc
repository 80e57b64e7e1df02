#include "library/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>

#include "library/terminal/key_codes.h"
#include "library/terminal/terminal.h"

namespace kestra {
namespace {

struct KeyCase {
  const char* bytes;
  uint16_t code;
  uint8_t shift;
};

// The sequences as a tmux pane delivers them, with the DOS codes they stand
// for.
const KeyCase kMeasured[] = {
    {"\x1b[A", 0x4800, 0},          {"\x1b[B", 0x5000, 0},
    {"\x1b[C", 0x4D00, 0},          {"\x1b[D", 0x4B00, 0},
    {"\x1bOA", 0x4800, 0},          {"\x1bOB", 0x5000, 0},
    {"\x1bOC", 0x4D00, 0},          {"\x1bOD", 0x4B00, 0},
    {"\x1b[5~", 0x4900, 0},         {"\x1b[6~", 0x5100, 0},
    {"\x1b[5;5~", 0x8400, kShiftCtrl}, {"\x1b[6;5~", 0x7600, kShiftCtrl},
    {"\x1b[1~", 0x4700, 0},         {"\x1b[4~", 0x4F00, 0},
    {"\x1b[1;5D", 0x7300, kShiftCtrl}, {"\x1b[1;5C", 0x7400, kShiftCtrl},
    {"\x1b[1;2D", 0x4B00, kShiftLeft}, {"\x1b[1;2C", 0x4D00, kShiftLeft},
    {"\x1b[1;2F", 0x4F00, kShiftLeft}, {"\x1b[1;5H", 0x7700, kShiftCtrl},
    {"\x1b[1;5F", 0x7500, kShiftCtrl}, {"\x7f", 0x0E08, 0},
    {"\x08", 0x0E08, 0},            {"\x1b[3~", 0x5300, 0},
    {"\x1b[3;2~", 0x5300, kShiftLeft}, {"\x1b[3;5~", 0x5300, kShiftCtrl},
    {"\x1b[2~", 0x5200, 0},         {"\x1b[2;2~", 0x5200, kShiftLeft},
    {"\x1b[2;5~", 0x5200, kShiftCtrl}, {"\x1bOP", 0x3B00, 0},
    {"\x1bOQ", 0x3C00, 0},          {"\x1bOR", 0x3D00, 0},
    {"\x1bOS", 0x3E00, 0},          {"\x1b[15~", 0x3F00, 0},
    {"\x1b[17~", 0x4000, 0},        {"\x1b[18~", 0x4100, 0},
    {"\x1b[19~", 0x4200, 0},        {"\x1b[20~", 0x4300, 0},
    {"\x1b[21~", 0x4400, 0},        {"\x1b[21;2~", 0x5D00, kShiftLeft},
    {"\x1bx", 0x2D00, kShiftAlt},   {"\x1bq", 0x1000, kShiftAlt},
    {"\x1b" "c", 0x2E00, kShiftAlt},   {"\x1bm", 0x3200, kShiftAlt},
    {"\x1bp", 0x1900, kShiftAlt},   {"\x1b" "d", 0x2000, kShiftAlt},
    {"\x1b" "e", 0x1200, kShiftAlt},   {"\x1bs", 0x1F00, kShiftAlt},
    {"\x1bl", 0x2600, kShiftAlt},   {"\x1bk", 0x2500, kShiftAlt},
    {"\x12", 0x0012, 0},            {"\x0e", 0x000E, 0},
    {"\x13", 0x0013, 0},            {"\x05", 0x0005, 0},
    {"\x04", 0x0004, 0},            {"\x03", 0x0003, 0},
    {"\x1a", 0x001A, 0},            {"\x1c", 0x001C, 0},
    {"\x11", 0x0011, 0},            {"\x0d", 0x1C0D, 0},
    {"\xc2\xa3", 0x009C, 0},        {"a", 0x0061, 0},
    // Other common forms of the same keys.
    {"\x1b[H", 0x4700, 0},          {"\x1b[F", 0x4F00, 0},
    {"\x1b[1;2P", 0x5400, kShiftLeft}, {"\x1b[24~", 0x8600, 0},
    {"\x1b[[A", 0x3B00, 0},         {"\x1b[1;3A", 0x9800, kShiftAlt},
};

TEST(KeyDecoderTest, MeasuredSequences) {
  for (const KeyCase& k : kMeasured) {
    const std::string bytes = k.bytes;
    DecodedInput in;
    EXPECT_EQ(DecodeInput(bytes, false, &in), bytes.size()) << bytes;
    EXPECT_EQ(in.kind, DecodedInput::Kind::kKey) << bytes;
    EXPECT_EQ(in.code, k.code) << bytes;
    EXPECT_EQ(in.shift, k.shift) << bytes;
  }
}

TEST(KeyDecoderTest, LoneEscWaitsThenIsEsc) {
  DecodedInput in;
  EXPECT_EQ(DecodeInput("\x1b", false, &in), 0u);
  EXPECT_EQ(DecodeInput("\x1b", true, &in), 1u);
  EXPECT_EQ(in.code, 0x011B);
  // A sequence cut short is waited for as well.
  EXPECT_EQ(DecodeInput("\x1b[1;5", false, &in), 0u);
  EXPECT_EQ(DecodeInput("\xe2\x82", false, &in), 0u);
}

// A character code page 437 lacks comes as kKeyTypedChar with the
// character itself; one that CP437 has comes as its byte, with the
// character too. A C1 control is no key.
TEST(KeyDecoderTest, CharactersMissingFromCodePageComeWithTheirCodePoint) {
  const struct {
    const char* utf8;
    size_t length;
    uint16_t code;
    char32_t character;
  } cases[] = {
      {"\xe2\x82\xac", 3, kKeyTypedChar, 0x20AC},     // the euro sign
      {"\xe6\x97\xa5", 3, kKeyTypedChar, 0x65E5},     // a CJK character
      {"\xf0\x9f\x98\x80", 4, kKeyTypedChar, 0x1F600},  // an emoji
      {"\xc3\xa9", 2, 0x82, 0xE9},                    // é, 82h in CP437
  };
  for (const auto& c : cases) {
    DecodedInput in;
    EXPECT_EQ(DecodeInput(c.utf8, false, &in), c.length) << c.utf8;
    EXPECT_EQ(in.kind, DecodedInput::Kind::kKey) << c.utf8;
    EXPECT_EQ(in.code, c.code) << c.utf8;
    EXPECT_EQ(uint32_t(in.character), uint32_t(c.character)) << c.utf8;
  }
  DecodedInput in;
  EXPECT_EQ(DecodeInput("\xc2\x85", false, &in), 2u);  // NEL, a C1 control
  EXPECT_EQ(in.kind, DecodedInput::Kind::kNothing);
}

// The glyphs code page 437 shows for the bytes below 20h, typed or
// pasted as UTF-8, are neither characters nor the keys of their bytes:
// ♪ is not Enter, ← not ESC, ♫ ‼ ♦ ♣ ↕ not the sort keys.
TEST(KeyDecoderTest, GlyphsOfControlBytesAreNotKeys) {
  const struct {
    const char* utf8;
    const char* name;
  } glyphs[] = {
      {"\xe2\x99\xaa", "eighth note (0Dh, Enter)"},
      {"\xe2\x86\x90", "left arrow (1Bh, ESC)"},
      {"\xe2\x99\xab", "beamed notes (0Eh, Ctrl-N)"},
      {"\xe2\x80\xbc", "double exclamation mark (13h, Ctrl-S)"},
      {"\xe2\x99\xa6", "diamond (04h, Ctrl-D)"},
      {"\xe2\x99\xa3", "club (05h, Ctrl-E)"},
      {"\xe2\x86\x95", "up down arrow (12h, Ctrl-R)"},
      {"\xe2\x97\x98", "inverse bullet (08h, Backspace)"},
      {"\xe2\x96\xba", "pointer (10h)"},
      {"\xe2\x96\xbc", "down triangle (1Fh)"},
  };
  for (const auto& g : glyphs) {
    DecodedInput in;
    EXPECT_EQ(DecodeInput(g.utf8, false, &in), 3u) << g.name;
    EXPECT_EQ(in.kind, DecodedInput::Kind::kNothing) << g.name;
  }
  // The glyphs from 20h on stay characters: the house (7Fh) and the
  // pound sign (9Ch).
  const struct {
    const char* utf8;
    uint16_t code;
  } characters[] = {{"\xe2\x8c\x82", 0x7F}, {"\xc2\xa3", 0x9C}, {" ", 0x20}};
  for (const auto& c : characters) {
    DecodedInput in;
    DecodeInput(c.utf8, false, &in);
    EXPECT_EQ(in.kind, DecodedInput::Kind::kKey) << c.utf8;
    EXPECT_EQ(in.code, c.code) << c.utf8;
  }
}

TEST(KeyDecoderTest, UnknownAndBrokenSequencesAreConsumedWhole) {
  DecodedInput in;
  EXPECT_EQ(DecodeInput("\x1b[99;5~x", false, &in), 7u);
  EXPECT_EQ(in.kind, DecodedInput::Kind::kNothing);
  // A stray ESC in front of a sequence: ESC, then the sequence.
  EXPECT_EQ(DecodeInput("\x1b\x1b[A", false, &in), 1u);
  EXPECT_EQ(in.code, 0x011B);
  // Digits without end never overflow.
  std::string huge = "\x1b[" + std::string(400, '9') + "~";
  EXPECT_EQ(DecodeInput(huge, false, &in), huge.size());
  EXPECT_EQ(in.kind, DecodedInput::Kind::kNothing);
}

TEST(KeyDecoderTest, MouseReports) {
  DecodedInput in;
  ASSERT_EQ(DecodeInput("\x1b[<0;10;5m", false, &in), 10u);
  EXPECT_EQ(in.kind, DecodedInput::Kind::kMouse);
  EXPECT_TRUE(in.release);
  EXPECT_EQ(in.button, 0);
  EXPECT_EQ(in.column, 10);
  EXPECT_EQ(in.row, 5);
  ASSERT_EQ(DecodeInput("\x1b[<2;1;1m", false, &in), 9u);
  EXPECT_EQ(in.button, 2);
  EXPECT_TRUE(in.release);
  ASSERT_EQ(DecodeInput("\x1b[<35;7;3M", false, &in), 10u);
  EXPECT_TRUE(in.motion);
  EXPECT_FALSE(in.release);
  // The wheel is Up and Down.
  DecodeInput("\x1b[<64;1;1M", false, &in);
  EXPECT_EQ(in.kind, DecodedInput::Kind::kKey);
  EXPECT_EQ(in.code, 0x4800);
  DecodeInput("\x1b[<65;1;1M", false, &in);
  EXPECT_EQ(in.code, 0x5000);
}

}  // namespace
}  // namespace kestra
