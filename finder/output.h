// The finder's output: every line goes through one Output, which converts
// the text for the terminal, buffers it, pages it on the console and
// notices a break or a closed pipe.
#ifndef KESTRA_FINDER_OUTPUT_H_
#define KESTRA_FINDER_OUTPUT_H_

#include <cstddef>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "library/platform/break_flag.h"
#include "library/terminal/key_source.h"
#include "library/text/code_page.h"

namespace kestra {

/// The key code that breaks the run when read at the pager (Ctrl-C).
constexpr int kBreakKey = 3;

/// Redirected output is written in blocks of about this size.
constexpr size_t kOutputBlockSize = 64 * 1024;

/// Why a run ends early.
enum class RunEnd {
  kBreak,        ///< Ctrl-C: the break message, status 255
  kPipeClosed,   ///< the reader went away: end quietly
  kWriteFailed,  ///< standard output failed otherwise
};

/// How text bytes reach the output.
enum class Charset {
  kBytes,      ///< byte for byte
  kUtf8,       ///< characters, as UTF-8 for a UTF-8 locale (see WriteLine)
  kSafeBytes,  ///< byte for byte, but control bytes shown as "?"
};

/// The output of one run, written to a file descriptor (or gathered in a
/// string for tests).
class Output {
 public:
  /// Output to fd. console tells whether fd is the terminal; the console
  /// is written line by line, redirected output in large blocks.
  Output(int fd, bool console, Charset charset);
  /// Output gathered in *sink, for tests.
  Output(std::string* sink, bool console, Charset charset);
  ~Output();

  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  /// Writes one line of the system's text and its line end. A break
  /// requested meanwhile ends the run first. With kUtf8 the line shows as
  /// characters piece by piece, the pieces being what lies between its
  /// "/"s (so each name of a path is one piece): a piece of valid UTF-8
  /// shows as UTF-8, any other piece shows each byte by its character in
  /// the code page SetNamePage gave, and control characters show as their CP437 glyphs. A line
  /// already laid out for the terminal (valid UTF-8 without control
  /// characters, such as the listing's entry lines) therefore passes
  /// unchanged.
  void WriteLine(std::string_view text);
  /// Writes one line's bytes as they stand, whatever the charset, and its
  /// line end: the paths of a redirected bare listing, which a script
  /// must be able to open.
  void WriteStoredLine(std::string_view bytes);
  /// Writes the pieces of one line, one after another, as WriteStoredLine
  /// writes the line they make. Inline, since a redirected bare listing
  /// writes every line through it.
  void WriteStoredLine(std::initializer_list<std::string_view> pieces) {
    CheckBreak();
    size_t length = 1;
    for (std::string_view piece : pieces) length += piece.size();
    char* at = Room(length);
    for (std::string_view piece : pieces) {
      if (piece.empty()) continue;
      memcpy(at, piece.data(), piece.size());
      at += piece.size();
    }
    *at = '\n';
    fill_ += length;
    at_line_start_ = true;
    if (console_ || fill_ >= kOutputBlockSize) Flush();
  }
  /// A message of the finder's own about something it could not read
  /// ("Unable to read directory ..."). It goes to standard error once
  /// SendMessagesToStandardError was called (the bare listing, whose
  /// standard output holds paths only), else it is written as WriteLine
  /// writes.
  void MessageLine(std::string_view text);
  /// text from a settings file as the terminal would show a name, whatever
  /// this output goes to: characters when the output shows characters,
  /// else bytes with every control byte as "?". A settings file comes
  /// with the collection it sits in, so its texts carry no control code
  /// out, to a terminal, a file or standard error alike.
  std::string SettingsText(std::string_view text) const;

  /// Sends MessageLine to standard error in charset (chosen for what
  /// standard error is), or to *sink when given (tests).
  void SendMessagesToStandardError(Charset charset, std::string* sink = nullptr) {
    messages_to_error_ = true;
    SetErrorCharset(charset, sink);
  }
  /// The charset of what goes to standard error (kSafeBytes until set),
  /// or *sink in its place when given (tests).
  void SetErrorCharset(Charset charset, std::string* sink = nullptr) {
    error_charset_ = charset;
    error_sink_ = sink;
  }
  /// A message that goes to standard error in every listing ("Unable to
  /// read PATH" for a description file that cannot be read).
  void ErrorLine(std::string_view text);
  /// Standard error is no terminal: error lines are held in memory and go
  /// out just before the next block of this output is written (or when
  /// they fill a block themselves, or as the run ends). A run that meets
  /// thousands of damaged archives then makes a few writes instead of one
  /// a line, and the two streams written to one file come in the order
  /// they come in when every error line is written at once.
  void HoldErrorLines() { hold_errors_ = true; }

  /// WriteLine, then a pager step when paging is on.
  void ListLine(std::string_view text);
  /// Ends the current line when something stands on it.
  void EndLine();
  /// Writes every buffered byte.
  void Flush();

  /// One pager step: counts the line and, when the page is full or a key
  /// was pressed, shows the "-- more --" prompt and waits for a key.
  void PagerStep();

  /// Called when the run must end early. It must not return; without one,
  /// the process ends.
  void SetEndHandler(std::function<void(RunEnd)> handler) {
    end_handler_ = std::move(handler);
  }
  /// Writes a line while ending the run: no break check, failures ignored.
  void WriteFinalLine(std::string_view text);

  /// Ends the run when a break was requested.
  void CheckBreak() {
    if (BreakRequested()) End(RunEnd::kBreak);
  }

  /// The code page pieces that are not UTF-8 show in (437 until set).
  void SetNamePage(const CodePage& page) { name_page_ = &page; }

  bool console() const { return console_; }
  /// Whether the output shows characters (kUtf8): lines are then laid
  /// out in cells; otherwise in bytes.
  bool ShowsCharacters() const { return charset_ == Charset::kUtf8; }

  bool PageOutput = false;   ///< paging is on
  bool HilightMore = true;   ///< the prompt is shown in high intensity
  int PageLength = 24;       ///< lines per page (the bottom row, 0-based)
  int LineCount = 0;         ///< lines since the last full page
  KeySource* keys = nullptr; ///< where the pager reads its keys

 private:
  void Append(std::string_view text);
  // Appends text to out as charset shows it.
  void Convert(std::string_view text, Charset charset, std::string* out) const;
  void AppendRaw(std::string_view bytes);
  // Makes room for n more bytes in the block and returns where they go.
  char* Room(size_t n) {
    if (n > capacity_ - fill_) Grow(n);
    return block_.get() + fill_;
  }
  void Grow(size_t n);
  // Copies bytes into the block (room for them made first).
  void CopyIn(std::string_view bytes);
  bool WriteOut(bool report);
  // Writes the error lines held so far.
  void ReleaseErrorLines();
  [[noreturn]] void End(RunEnd why);

  int fd_ = -1;
  std::string* sink_ = nullptr;
  bool messages_to_error_ = false;
  Charset error_charset_ = Charset::kSafeBytes;
  std::string* error_sink_ = nullptr;
  bool hold_errors_ = false;
  std::string held_errors_;  // error lines not yet written
  bool console_;
  Charset charset_;
  const CodePage* name_page_ = &CodePage::Cp437();
  // The output not yet written: fill_ of capacity_ bytes. The block has
  // room for a line past its flush size, so a line is copied in with one
  // check; a longer one grows it.
  std::unique_ptr<char[]> block_;
  size_t capacity_ = 0;
  size_t fill_ = 0;
  std::string converted_;  // a line as the charset shows it
  bool at_line_start_ = true;
  bool failed_ = false;
  std::function<void(RunEnd)> end_handler_;
};

/// The charset the output uses: characters when the locale's character
/// set is UTF-8, else bytes, made safe on the console.
Charset ChooseCharset(bool console, bool utf8_locale);

}  // namespace kestra

#endif  // KESTRA_FINDER_OUTPUT_H_
