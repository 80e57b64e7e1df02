// The settings store: the meaningful lines of 4DOS.INI and KESTRA.INI in
// file order, looked up by section and key with typed getters.
#ifndef KESTRA_LIBRARY_SETTINGS_H_
#define KESTRA_LIBRARY_SETTINGS_H_

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "library/platform/environment.h"
#include "library/platform/file_system.h"

namespace kestra {

/// The sixteen colour names GetColour accepts, by text-mode colour number.
extern const char* const kColourNames[16];

/// Where a settings file was found. A collection unpacked from elsewhere
/// may bring a KESTRA.INI or 4DOS.INI of its own into the current
/// directory, so only the places the user chose may name programs to run.
enum class SettingsOrigin {
  kProgramDirectory,  ///< beside the program's own file
  kKestraVariable,    ///< in the directory $KESTRA names
  kConfigDirectory,   ///< in $XDG_CONFIG_HOME/kestra/ (~/.config/kestra/)
  kComspecDirectory,  ///< 4DOS.INI beside $COMSPEC
  kCurrentDirectory,  ///< in the current directory
  kPath,              ///< in a directory of $PATH
  kRoot,              ///< 4DOS.INI at the root
};

/// Whether a file found at origin may name programs (viewer, editor).
bool MayNameCommands(SettingsOrigin origin);

/// The lines of both settings files. Each line is kept as written (comments
/// and surrounding blanks removed) beside its lower-cased form; sections and
/// keys match without regard to case, and the getters answer in lower case,
/// except GetStringKeepCase.
class SettingsStore {
 public:
  /// The most lines a store keeps; further lines are dropped with the
  /// out-of-memory message, as a failed allocation would drop them.
  static constexpr size_t kMaxLines = 16380;

  /// Reads the text of one settings file into the store, by the line rules:
  /// CR, CR LF and LF end a line, Ctrl-Z ends the file, a line is cut to
  /// 255 characters, leading blanks and tabs go, ";" comment lines go,
  /// trailing ";" comments go (except on "delimiters" lines), empty lines
  /// go, trailing blanks and tabs go. file_name is used in messages; any
  /// message is appended to messages (may be nullptr).
  /// Every line keeps the origin of its file.
  void ReadText(std::string_view text, const std::string& file_name,
                std::string* messages,
                SettingsOrigin origin = SettingsOrigin::kProgramDirectory);

  /// The value of key in section, lower-cased, or def unchanged. An empty
  /// section searches from the first line. The walk does not stop at the
  /// next section header.
  std::string GetString(std::string_view section, std::string_view key,
                        std::string_view def) const;
  /// As GetString, but the value keeps the case it was written in.
  std::string GetStringKeepCase(std::string_view section, std::string_view key,
                                std::string_view def) const;
  /// As GetStringKeepCase, for a key that names a program to run: only
  /// lines of files whose origin may name commands count; a line of any
  /// other file is passed over as if it were not there.
  std::string GetCommand(std::string_view section, std::string_view key,
                         std::string_view def) const;
  /// The first character of the value; def when the value is empty.
  char GetChar(std::string_view section, std::string_view key, char def) const;
  /// The value as a whole number (decimal, or "$" and hexadecimal, with an
  /// optional sign); def when absent, invalid or outside -32768..32767.
  int GetNumber(std::string_view section, std::string_view key, int def) const;
  /// The colour number (0-15) of the value's name; def when absent, empty
  /// or not one of the sixteen names.
  int GetColour(std::string_view section, std::string_view key, int def) const;

  /// The key = value lines of one section, up to the next section header
  /// (a line in square brackets), with case kept (used for [drives]). A
  /// line without "=" gives itself as key and value.
  std::vector<std::pair<std::string, std::string>> SectionEntries(
      std::string_view section) const;

  /// Number of lines held.
  size_t size() const { return lines_.size(); }
  /// The lower-cased form of line i.
  const std::string& line(size_t i) const { return lines_[i].lower; }
  /// Where the file of line i was found.
  SettingsOrigin origin(size_t i) const { return lines_[i].origin; }

 private:
  struct Line {
    std::string lower;
    std::string written;
    SettingsOrigin origin = SettingsOrigin::kProgramDirectory;
  };
  const Line* Find(std::string_view section, std::string_view key,
                   bool commands_only = false) const;
  std::vector<Line> lines_;
};

/// What LoadSettings found.
struct LoadedSettings {
  std::unique_ptr<SettingsStore> Store;  ///< both files' lines; never null
  bool IniFound = false;                 ///< KESTRA.INI was found and opened
  std::string FourDosPath;               ///< path of the 4DOS.INI read, or empty
  std::string KestraPath;                ///< path of the KESTRA.INI read, or empty
  SettingsOrigin FourDosOrigin = SettingsOrigin::kRoot;  ///< where 4DOS.INI was
  SettingsOrigin KestraOrigin = SettingsOrigin::kPath;   ///< where KESTRA.INI was
};

/// Locates and reads 4DOS.INI, then KESTRA.INI, into a new store. 4DOS.INI
/// is looked for in the directory of COMSPEC, else in the current directory,
/// then at the root "/". KESTRA.INI is looked for in the program's own
/// directory, then in $KESTRA, then in the current directory and along
/// PATH, then in $XDG_CONFIG_HOME/kestra/ (default ~/.config/kestra/). Both
/// names are matched without regard to case. Each file's lines keep where
/// it was found (see MayNameCommands). A file larger than
/// kMaxSettingsFileSize is not read. Messages (out of memory) are appended
/// to messages.
LoadedSettings LoadSettings(FileSystem* fs, const Environment& env,
                            std::string* messages);

}  // namespace kestra

#endif  // KESTRA_LIBRARY_SETTINGS_H_
