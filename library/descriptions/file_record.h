// One directory entry of a file list, with its description and the
// program information other programs keep behind it.
#ifndef KESTRA_LIBRARY_FILE_RECORD_H_
#define KESTRA_LIBRARY_FILE_RECORD_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "library/descriptions/description_line.h"
#include "library/platform/dos_types.h"
#include "library/text/text_codec.h"

namespace kestra {

/// The longest description typing makes; a longer one read from a file is
/// kept whole.
constexpr size_t kMaxDesc = 200;

/// One entry of a directory. Name and Ext keep the case and length the
/// directory holds; the extension begins at the last dot that is not the
/// first character of the name, so "." and ".." and ".profile" have none.
struct FileRecord {
  FileRecord() = default;

  /// Builds a record from one directory search result: the name split into
  /// Name and Ext, the packed time unpacked, IsDir from the directory bit,
  /// Size 0 for a directory, no description and no program information.
  static FileRecord InitFromFind(const FindRecord& entry);

  /// Makes this record the one InitFromFind builds from entry, in the room
  /// its texts had: a list read again fills the records it had.
  void ReuseFor(const FindRecord& entry);
  /// Whether the record takes little memory beyond its own: a short
  /// description and no rare text. Only such records are kept for reuse.
  bool SmallTexts() const {
    return desc_.capacity() <= kReusedDescRoom && !rare_.Made();
  }

  /// Takes its description, program information and continuation lines
  /// from line, the line of the description file read that describes the
  /// entry (which outlives the record's use of it), or none when null.
  void SetLine(const DescriptionLine* line);

  /// Stores text whole as the description (encoding is the file's, in
  /// which text is written); an empty text leaves none. Stops the program
  /// when the copy cannot be made.
  void AssignDesc(std::string_view text,
                  TextEncoding encoding = TextEncoding::kCp437);
  /// Stores text whole as the program information (it begins with its
  /// Ctrl-D marker); an empty text leaves none. Stops the program when the
  /// copy cannot be made.
  void AssignProgInfo(std::string_view text);

  /// Stores the continuation lines of the entry's line: the lines after it
  /// that begin with a blank or a tab, as read, each followed by CR LF.
  void AssignContinuation(std::string_view lines);
  /// Adds one continuation line (without its line end).
  void AddContinuationLine(std::string_view line);

  /// The description, empty when there is none: the one stored, else that
  /// of the line read, without the blanks and tabs around it.
  std::string_view GetDesc() const;
  /// The program information, empty when there is none.
  std::string_view GetProgInfo() const;

  /// The continuation lines, each followed by CR LF; empty when there are
  /// none.
  std::string GetContinuation() const;

  /// The bytes of the name on the description file's line when that line
  /// matched this entry by the characters of its name only (a name written
  /// in a code page, the entry's name in UTF-8 on disk); a save writes the
  /// line under these bytes. Empty otherwise.
  std::string_view GetLineName() const;
  /// Sets the name GetLineName gives (empty for none).
  void SetLineName(std::string_view name);

  /// The description file read had a line for this entry. A line written
  /// for the first time names the entry in the file's encoding.
  bool LineRead() const { return line_ != nullptr; }

  /// Name followed by Ext: the entry's name as the directory holds it.
  std::string FullName() const { return Name + Ext; }

  bool IsDir = false;  ///< a directory
  std::string Name;    ///< name part, or "." / ".."
  std::string Ext;     ///< extension with its dot, or empty
  int64_t Size = 0;    ///< size in bytes, 0 for a directory
  DateTime Time;       ///< last-write date and time
  uint8_t Attr = 0;    ///< DOS attribute bits

 private:
  // The texts few entries have, kept apart so that a record stays small:
  // a list holds thousands. Each one set stands in place of the line's.
  struct RareTexts {
    std::string prog_info;
    std::string continuation;
    std::string line_name;
    bool prog_info_set = false;
    bool continuation_set = false;
    bool line_name_set = false;
  };
  // The rare texts of a record, made when one of them is first set; copied
  // with the record.
  class Rare {
   public:
    Rare() = default;
    Rare(const Rare& other) { *this = other; }
    Rare& operator=(const Rare& other) {
      if (this != &other)
        texts_ = other.texts_ ? std::make_unique<RareTexts>(*other.texts_) : nullptr;
      return *this;
    }
    Rare(Rare&&) noexcept = default;
    Rare& operator=(Rare&&) noexcept = default;

    /// The texts, all empty when none was set.
    const RareTexts& Get() const { return texts_ ? *texts_ : kNoTexts; }
    /// The texts to set (made on first use; throws std::bad_alloc).
    RareTexts& Set();
    /// Whether some text was set.
    bool Made() const { return texts_ != nullptr; }

   private:
    static const RareTexts kNoTexts;
    std::unique_ptr<RareTexts> texts_;
  };

  // The longest description room a record kept for reuse may hold.
  static constexpr size_t kReusedDescRoom = 256;

  // A record of the name part and extension given, and nothing else.
  FileRecord(std::string_view name, std::string_view ext) : Name(name), Ext(ext) {}
  // Sets the time, attributes, kind and size from entry.
  void SetStatus(const FindRecord& entry);

  // The line read for the entry, or null; the texts stored stand in place
  // of its own.
  const DescriptionLine* line_ = nullptr;
  std::string desc_;
  bool desc_set_ = false;
  Rare rare_;
};

}  // namespace kestra

#endif  // KESTRA_LIBRARY_FILE_RECORD_H_
