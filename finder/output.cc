#include "finder/output.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "library/platform/break_flag.h"
#include "library/platform/output_descriptor.h"
#include "library/text/cell_text.h"
#include "library/text/text_codec.h"

namespace kestra {

namespace {

// The room past a block's size for the line that fills it; a longer line
// grows the block.
constexpr size_t kLineRoom = 4096;

// A byte that a terminal could take as (part of) a control sequence.
bool IsControlByte(unsigned char c) {
  return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F);
}

// Appends text as characters, each piece between "/"s by the rule for
// names: UTF-8 when it is valid UTF-8, else a code-page character for
// every byte.
void AppendAsCharacters(std::string_view text, const CodePage& page, std::string* out) {
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('/', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view piece = text.substr(start, end - start);
    if (IsPrintableAscii(piece))
      out->append(piece);
    else
      out->append(ToDisplayUtf8(DecodeName(piece, page)));
    if (end == text.size()) break;
    out->push_back('/');
    start = end + 1;
  }
}

}  // namespace

Charset ChooseCharset(bool console, bool utf8_locale) {
  if (utf8_locale) return Charset::kUtf8;
  return console ? Charset::kSafeBytes : Charset::kBytes;
}

Output::Output(int fd, bool console, Charset charset)
    : fd_(fd), console_(console), charset_(charset) {}

Output::Output(std::string* sink, bool console, Charset charset)
    : sink_(sink), console_(console), charset_(charset) {}

Output::~Output() { WriteOut(false); }

void Output::Grow(size_t n) {
  const size_t first = kOutputBlockSize + kLineRoom;
  const size_t capacity = std::max(fill_ + n, capacity_ == 0 ? first : 2 * capacity_);
  std::unique_ptr<char[]> grown(new char[capacity]);
  if (fill_ > 0) memcpy(grown.get(), block_.get(), fill_);
  block_ = std::move(grown);
  capacity_ = capacity;
}

void Output::CopyIn(std::string_view bytes) {
  if (bytes.empty()) return;
  memcpy(Room(bytes.size()), bytes.data(), bytes.size());
  fill_ += bytes.size();
}

void Output::AppendRaw(std::string_view bytes) {
  if (bytes.empty()) return;
  CopyIn(bytes);
  at_line_start_ = bytes.back() == '\n';
}

void Output::Convert(std::string_view text, Charset charset, std::string* out) const {
  if (charset == Charset::kBytes || IsPrintableAscii(text)) {
    out->append(text);
  } else if (charset == Charset::kUtf8) {
    AppendAsCharacters(text, *name_page_, out);
  } else {
    for (unsigned char c : text) out->push_back(IsControlByte(c) ? '?' : char(c));
  }
}

std::string Output::SettingsText(std::string_view text) const {
  std::string shown;
  Convert(text, charset_ == Charset::kUtf8 ? Charset::kUtf8 : Charset::kSafeBytes, &shown);
  return shown;
}

void Output::Append(std::string_view text) {
  if (text.empty()) return;
  if (charset_ == Charset::kBytes || IsPrintableAscii(text)) {
    CopyIn(text);
  } else {
    converted_.clear();
    Convert(text, charset_, &converted_);
    CopyIn(converted_);
  }
  at_line_start_ = false;
}

void Output::MessageLine(std::string_view text) {
  if (!messages_to_error_) {
    WriteLine(text);
    return;
  }
  ErrorLine(text);
}

void Output::ErrorLine(std::string_view text) {
  CheckBreak();
  // What stands on the console before the message is shown before it.
  if (console_ && sink_ == nullptr) Flush();
  if (hold_errors_) {
    Convert(text, error_charset_, &held_errors_);
    held_errors_.push_back('\n');
    if (held_errors_.size() >= kOutputBlockSize) ReleaseErrorLines();
    return;
  }
  std::string line;
  Convert(text, error_charset_, &line);
  line.push_back('\n');
  if (error_sink_ != nullptr)
    error_sink_->append(line);
  else
    WriteAll(kStandardError, line);  // a failure here ends nothing
}

void Output::ReleaseErrorLines() {
  if (held_errors_.empty()) return;
  if (error_sink_ != nullptr)
    error_sink_->append(held_errors_);
  else
    WriteAll(kStandardError, held_errors_);  // a failure here ends nothing
  held_errors_.clear();
}

bool Output::WriteOut(bool report) {
  // The error lines held meanwhile go first, as they would have had they
  // been written at once.
  ReleaseErrorLines();
  const std::string_view bytes(block_.get(), fill_);
  fill_ = 0;
  if (sink_ != nullptr) {
    sink_->append(bytes);
    return true;
  }
  if (failed_) return false;
  const WriteResult result = WriteAll(fd_, bytes);
  if (result == WriteResult::kOk) return true;
  failed_ = true;
  if (report)
    End(result == WriteResult::kPipeClosed ? RunEnd::kPipeClosed
                                           : RunEnd::kWriteFailed);
  return false;
}

void Output::Flush() { WriteOut(true); }

void Output::End(RunEnd why) {
  ReleaseErrorLines();
  if (end_handler_) end_handler_(why);
  // The handler must not come back; if it does, the run still ends.
  std::exit(why == RunEnd::kPipeClosed ? 0 : 255);
}

void Output::WriteLine(std::string_view text) {
  CheckBreak();
  Append(text);
  AppendRaw("\n");
  if (console_ || fill_ >= kOutputBlockSize) Flush();
}

void Output::WriteStoredLine(std::string_view bytes) { WriteStoredLine({bytes}); }

void Output::ListLine(std::string_view text) {
  WriteLine(text);
  if (PageOutput) PagerStep();
}

void Output::EndLine() {
  if (!at_line_start_) AppendRaw("\n");
}

void Output::WriteFinalLine(std::string_view text) {
  Append(text);
  AppendRaw("\n");
  WriteOut(false);
}

void Output::PagerStep() {
  ++LineCount;
  const bool key_waiting = keys != nullptr && keys->KeyWaiting();
  if (!key_waiting && LineCount < PageLength) return;
  if (keys == nullptr) {
    // Without a terminal to read from, a page cannot wait: it only counts.
    LineCount = 1;
    return;
  }
  if (key_waiting && keys->ReadKey() == kBreakKey) RequestBreak();
  CheckBreak();
  if (HilightMore) AppendRaw("\x1b[1m");
  AppendRaw("-- more --");
  if (HilightMore) AppendRaw("\x1b[22m");
  AppendRaw("\r");
  at_line_start_ = true;
  Flush();
  const int key = keys->ReadKey();
  AppendRaw("\x1b[K");
  at_line_start_ = true;
  if (key == kBreakKey) {
    AppendRaw("^C\n");
    RequestBreak();
  }
  CheckBreak();
  Flush();
  if (LineCount >= PageLength) LineCount = 1;
}

}  // namespace kestra
