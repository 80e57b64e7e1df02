// The warnings for a file list that could not take a whole directory or
// description file. The editor shows them on its message row with a key
// prompt after them; the finder writes them as lines of its listing.
#ifndef KESTRA_LIBRARY_LIST_WARNINGS_H_
#define KESTRA_LIBRARY_LIST_WARNINGS_H_

namespace kestra {

/// The list filled up before the directory's end.
constexpr char kTooManyFilesWarning[] =
    "Warning! Too many files in directory, description file will be truncated!";
/// Memory ran short while the list was made.
constexpr char kOutOfMemoryWarning[] =
    "Warning! Out of memory, description file will be truncated!";
/// A line of the description file was too long to be read whole.
constexpr char kDescTooLongWarning[] =
    "Warning! Some descriptions are too long; they will be truncated.";

}  // namespace kestra

#endif  // KESTRA_LIBRARY_LIST_WARNINGS_H_
