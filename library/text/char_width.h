// How many terminal cells a character takes.
#ifndef KESTRA_LIBRARY_TEXT_CHAR_WIDTH_H_
#define KESTRA_LIBRARY_TEXT_CHAR_WIDTH_H_

namespace kestra {

/// The cells the character c takes as the suite shows it: 2 for East Asian
/// wide and fullwidth characters (emoji in emoji presentation among them),
/// 0 for combining marks, format characters such as U+200B and the Hangul
/// vowels and finals that join a syllable, 1 for everything else. Control
/// characters and undecodable bytes take 1: they are shown as a glyph
/// (see DisplayChar in text_codec.h).
int CharWidth(char32_t c);

}  // namespace kestra

#endif  // KESTRA_LIBRARY_TEXT_CHAR_WIDTH_H_
