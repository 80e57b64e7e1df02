// Turns the bytes a terminal sends for keys and mouse reports (xterm
// sequences, UTF-8 characters, ESC-prefixed Alt keys, SGR mouse reports)
// into DOS key codes with their shift state, and mouse events.
#ifndef KESTRA_LIBRARY_TERMINAL_KEY_DECODER_H_
#define KESTRA_LIBRARY_TERMINAL_KEY_DECODER_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kestra {

/// One decoded input.
struct DecodedInput {
  enum class Kind {
    kNothing,  ///< bytes that mean nothing here (consumed and dropped)
    kKey,      ///< a key: code and shift
    kMouse,    ///< a mouse report
  };
  Kind kind = Kind::kNothing;
  uint16_t code = 0;   ///< DOS key code (scan * 256 + character)
  uint8_t shift = 0;   ///< kShift... bits of the modifiers held
  /// A typed character: its code point. Its code is its CP437 byte when
  /// code page 437 has it, else kKeyTypedChar.
  char32_t character = 0;
  int button = 0;      ///< mouse: 0 left, 1 middle, 2 right, 3 none
  bool release = false;  ///< mouse: a button was released
  bool motion = false;   ///< mouse: the pointer moved
  int column = 0;      ///< mouse: 1-based cell column
  int row = 0;         ///< mouse: 1-based cell row
};

/// Decodes the first input of bytes. Returns the number of bytes it took,
/// or 0 when bytes end inside a sequence that more bytes could complete
/// (the caller waits a little and calls again with final set, which takes
/// what is there: a lone ESC is then the ESC key). Empty bytes give 0.
size_t DecodeInput(std::string_view bytes, bool final, DecodedInput* out);

}  // namespace kestra

#endif  // KESTRA_LIBRARY_TERMINAL_KEY_DECODER_H_
