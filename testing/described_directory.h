// A full directory of described files for benchmarks: the names, the text
// of its description file in each form other programs write (ASCII, code
// page 1251, UTF-16), and the directory itself on disk.
#ifndef KESTRA_TESTING_DESCRIBED_DIRECTORY_H_
#define KESTRA_TESTING_DESCRIBED_DIRECTORY_H_

#include <string>

#include "testing/scoped_temp_dir.h"

namespace kestra {

/// The files of a full directory: with "." and ".." they make the 16,380
/// entries a list holds.
constexpr int kDescribedFiles = 16378;

/// The name of file i (0 to kDescribedFiles - 1): "file00000.txt" on.
std::string DescribedFileName(int i);

/// The forms of the description file.
enum class DescriptionForm {
  kNone,    ///< no description file
  kAscii,   ///< "Description of file number N"
  kCp1251,  ///< the same in Russian, in code page 1251
  kUtf16,   ///< the ASCII text in UTF-16 LE with its byte order mark
};

/// The description file that describes every file, one line each in name
/// order (as a save writes it), ending in CR LF; empty for kNone.
std::string DescriptionFileText(DescriptionForm form);

/// A temporary directory holding the kDescribedFiles files, empty, and a
/// DESCRIPT.ION in form (none for kNone); made when constructed, removed
/// when destroyed.
class DescribedDirectory {
 public:
  explicit DescribedDirectory(DescriptionForm form);
  const std::string& path() const { return dir_.path(); }

 private:
  ScopedTempDir dir_;
};

}  // namespace kestra

#endif  // KESTRA_TESTING_DESCRIBED_DIRECTORY_H_
