// The directory's description file (DESCRIPT.ION): the one rule that finds
// it, the DescriptionFile value that holds its lines and tells which line
// describes which entry, and producing the bytes a save writes.
//
// The file is a sequence of lines, each of the form description_line.h
// tells. Lines end at CR, LF or Ctrl-Z; a Ctrl-Z where a line would begin
// ends the file. Continuation lines before every other line stay at the
// top of the file. A file that begins with FF FE or FE FF is UTF-16: it is
// read as the UTF-8 text it holds and written back in UTF-16 with the same
// mark.
#ifndef KESTRA_LIBRARY_DESCRIPTION_FILE_H_
#define KESTRA_LIBRARY_DESCRIPTION_FILE_H_

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "library/descriptions/description_line.h"
#include "library/descriptions/name_index.h"
#include "library/platform/dos_types.h"
#include "library/platform/file_system.h"
#include "library/text/code_page.h"
#include "library/text/encoding_detection.h"
#include "library/text/text_codec.h"
#include "library/text/utf16.h"

namespace kestra {

class FileList;
class FileSystem;
struct FileRecord;

/// The name preferred when looking for the description file.
constexpr char kDescFileName[] = "DESCRIPT.ION";
/// The name a new description file is written under.
constexpr char kNewDescFileName[] = "descript.ion";
/// The preferred name of the backup a save keeps while it writes.
constexpr char kBackupFileName[] = "DESCRIPT.OLD";
/// The UTF-8 byte order mark some programs put at the start of the file.
constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

/// One directory's description file as it was found and read: its name,
/// how its bytes hold its text, and its lines, read once, each matched to
/// the entry it describes. Find answers "the description of this name";
/// the save writes the file it names, as it describes it.
class DescriptionFile {
 public:
  DescriptionFile() = default;
  // The lines point into the text: the value stays where it was made.
  DescriptionFile(const DescriptionFile&) = delete;
  DescriptionFile& operator=(const DescriptionFile&) = delete;

  /// The name the file was read under ("DESCRIPT.ION", "descript.ion",
  /// ..., or the backup's name), empty when the directory had none.
  std::string name;
  /// name is a backup left by a save that was cut short, read because the
  /// directory has no description file.
  bool from_backup = false;
  /// The file exists but could not be read: the list holds none of its
  /// descriptions, and a save must not replace it.
  bool unreadable = false;
  /// The file's identity when it was read (taken just before the read); a
  /// save replaces it only while it is unchanged.
  FileIdentity identity;
  /// A line of the file was cut at kMaxDescLine.
  bool too_long = false;
  /// The file began with a UTF-8 byte order mark.
  bool has_bom = false;
  /// How the file's bytes hold its text: bytes, or UTF-16 of either byte
  /// order (then encoding is UTF-8, the text as read).
  FileForm form = FileForm::kBytes;
  /// A UTF-16 file's odd last byte, written back where it stood.
  std::string odd_byte;
  /// The encoding of the file's texts, decided when it is read (the
  /// settings' default encoding for a file of plain ASCII or none).
  TextEncoding encoding = TextEncoding::kCp437;
  /// What decided encoding. A file made UTF-8 by the default gets a byte
  /// order mark when it is written with more than ASCII in it.
  EncodingBasis encoding_basis = EncodingBasis::kDefault;
  /// The code page of the file's texts when encoding is kCp437, and of the
  /// names of the directory that are not UTF-8: the settings' code page,
  /// or under auto the one the file's texts were detected in (437 for a
  /// file not decided by its texts). Never null.
  const CodePage* code_page = &CodePage::Cp437();

  /// Takes the bytes of a description file: its form, encoding and code
  /// page (under "codepage=auto", the one its description texts are
  /// detected in when they decide a code page), and its lines, each line
  /// matched to one of entry_names (the directory's entries in list
  /// order, or in another order when order tells list order): its exact
  /// name, else the first entry whose name is the same without regard to
  /// the case of A-Z, else, for a name beyond ASCII, the first whose
  /// characters are the same, exactly and then without regard to case. A
  /// later line for the same entry replaces an earlier one; a line takes
  /// its continuation lines with it. Sets too_long when a line is longer
  /// than kMaxDescLine. order is asked only while the file is read.
  void Read(std::string bytes, std::vector<std::string> entry_names,
            TextEncoding default_encoding, const CodePageSetting& code_pages,
            const ListOrder* order = nullptr);

  /// The line that describes the entry named entry_name (one of the names
  /// the file was read for), or null when none does. The index it asks is
  /// made on first use: one thread at a time asks.
  const DescriptionLine* Find(std::string_view entry_name) const;

  /// The line that describes the entry of the given place among the names
  /// the file was read for, or null when none does.
  const DescriptionLine* LineOfEntry(size_t entry) const {
    const int32_t line = entry < line_of_entry_.size() ? line_of_entry_[entry] : -1;
    return line < 0 ? nullptr : &lines_[size_t(line)];
  }

  /// The lines read, in file order, empty lines left out.
  const std::vector<DescriptionLine>& Lines() const { return lines_; }
  /// The continuation lines above every other line of the file, which a
  /// save keeps on top.
  std::span<const DescriptionLine> LeadingLines() const {
    return {lines_.data(), leading_count_};
  }
  /// Whether line (one of Lines()) names something but describes no entry
  /// read for (a hidden entry, one beyond a full list, one since deleted):
  /// a save keeps it, with its continuation lines, while its entry exists.
  bool Unlisted(const DescriptionLine& line) const {
    return fates_[size_t(&line - lines_.data())] == Fate::kUnlisted;
  }

  /// Forgets the file: none found, its texts in encoding and code_page
  /// until one is read. The room its lines took is kept.
  void Clear(TextEncoding default_encoding, const CodePage& default_code_page);

 private:
  enum class Fate : uint8_t { kContinuation, kEntry, kUnlisted, kDropped };
  void ParseLines();
  void MatchLines(const ListOrder* order);

  std::string text_;  // the text the lines point into (UTF-8 for UTF-16)
  std::vector<DescriptionLine> lines_;
  std::vector<Fate> fates_;  // one for each line
  size_t leading_count_ = 0;
  std::vector<std::string> entry_names_;
  std::vector<int32_t> line_of_entry_;  // for each entry, its line or -1
  // Finds entries by name; it remembers where it found the last one, so
  // that names asked in list order are found without a table.
  mutable NameIndex index_;
};

/// Reads the bytes of a description file into list: its DescFile reads
/// them for the list's records, and each record takes the line that
/// describes it.
void ReadDescriptionText(std::string_view bytes, FileList* list);

/// The backup's name for a description file name: the extension's letters
/// ION become OLD in the same case ("DESCRIPT.OLD", "descript.old").
std::string BackupName(const std::string& desc_file_name);
/// The description file's name for a backup name, in the backup's case
/// ("descript.old" gives "descript.ion").
std::string NameFromBackup(const std::string& backup_name);

/// Where the descriptions of the current directory are read from.
struct DescriptionFileLocation {
  std::string name;          ///< the file to read; empty when there is none
  bool from_backup = false;  ///< name is the backup of a save cut short
};

/// Where the descriptions of a directory are read from, chosen among its
/// entries (directory order, as a listing gives them) by the one rule that
/// finds the description file: DESCRIPT.ION, else descript.ion, else the
/// first other case of it; when there is none, the backup of a save cut
/// short, of the same names. Directories are passed over.
DescriptionFileLocation LocateDescriptionFile(const std::vector<FindRecord>& entries);

/// The same choice among the names of the current directory of fs (in
/// directory order, as FileSystem::ListNames gives them); the status is
/// read only of names that are a case of the two.
DescriptionFileLocation LocateDescriptionFile(FileSystem* fs,
                                              const std::vector<std::string>& names);

/// The description file among the names of the current directory of fs,
/// as LocateDescriptionFile chooses it but without the backup; empty when
/// there is none.
std::string FindDescriptionFile(FileSystem* fs, const std::vector<std::string>& names);

/// Every file among the names of the current directory of fs that is a
/// backup of the description file (DESCRIPT.OLD in any case), in directory
/// order.
std::vector<std::string> BackupFiles(FileSystem* fs, const std::vector<std::string>& names);

/// Locates the description file of the current directory of fs from one
/// listing of its names; nothing when it cannot be listed.
DescriptionFileLocation LocateDescriptionFile(FileSystem* fs);

/// Reads the file at location into list and sets its DescFile's name and
/// from_backup. A file that exists but cannot be read gives no
/// descriptions and marks the DescFile unreadable, so that no save
/// replaces it.
void ReadDescriptionFile(FileSystem* fs, FileList* list,
                         const DescriptionFileLocation& location);
/// Locates and reads the description file of the current directory.
void ReadDescriptionFile(FileSystem* fs, FileList* list);

/// The name as a line writes it: in double quotes when it holds a blank, a
/// tab or a Ctrl-D, or begins with a quote. Empty when no line can carry
/// the name so that it reads back the same (it holds a line end, or a
/// quote and blank that would end the quoted form early).
std::string WrittenName(std::string_view name);

/// Tells whether the directory has an entry of the given name.
using EntryExists = std::function<bool(std::string_view name)>;

/// The whole description file for list: the byte order mark when the file
/// read had one, the leading continuation lines, a line for every record
/// with a description in list order, then the unlisted lines whose name
/// entry_exists confirms, each with its continuation lines.
/// Empty when there is no line to write. The full names of records whose
/// description no line can carry (WrittenName is empty) are added to
/// unwritable when given.
std::string WriteDescriptionText(const FileList& list,
                                 const EntryExists& entry_exists,
                                 std::vector<std::string>* unwritable = nullptr);

/// The names of one directory, read once on first use, to tell whether an
/// entry exists under a name exactly or without regard to the case of A-Z.
/// A name counts whatever its status: a symbolic link that points nowhere
/// exists. When the directory cannot be listed every name counts, so that
/// no line is dropped for want of a listing.
class DirectoryEntryNames {
 public:
  /// Names of directory dir as fs lists it.
  DirectoryEntryNames(FileSystem* fs, std::string dir)
      : fs_(fs), dir_(std::move(dir)) {}

  /// Tells whether an entry named name (or another case of it) exists.
  bool Exists(std::string_view name);

  /// The names listed, in directory order; none when the directory could
  /// not be listed.
  const std::vector<std::string>& Names();

 private:
  FileSystem* fs_;
  std::string dir_;
  bool loaded_ = false;
  bool listed_ = false;
  std::vector<std::string> names_;
  std::unordered_set<std::string> lower_names_;
};

}  // namespace kestra

#endif  // KESTRA_LIBRARY_DESCRIPTION_FILE_H_
