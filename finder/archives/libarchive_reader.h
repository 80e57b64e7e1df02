// The one door to libarchive: it lists the kinds that libarchive reads for
// us (7-Zip, Cabinet, compressed tar) and unpacks members for the kinds
// and methods it knows. No other file includes libarchive's headers.
//
// libarchive is loaded on the first use, not linked: most runs read no
// archive of its kinds, and loading it with the libraries it needs in
// turn (ICU, libxml2, the compressors) would cost the start of every run.
//
// libarchive reads through the archive's source (read, seek and skip
// callbacks over the platform's random-access file), never by file name,
// and asks the stop question before every read, so Ctrl-C ends even the
// decompression of a large compressed tar within one block.
#ifndef KESTRA_FINDER_ARCHIVES_LIBARCHIVE_READER_H_
#define KESTRA_FINDER_ARCHIVES_LIBARCHIVE_READER_H_

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "finder/archives/archive_member.h"
#include "finder/archives/archive_source.h"
#include "finder/archives/block_reader.h"
#include "library/platform/shared_library.h"

namespace kestra {

/// The file name libarchive is loaded by: the name its library carries
/// (its SONAME), taken from the library found when the build was set up.
extern const char kLibarchiveName[];

/// libarchive's functions, found in the loaded library.
class Libarchive {
 public:
  /// The functions the readers call; filled in by the constructor.
  struct Functions;

  /// Loads the library called name through loader and finds every
  /// function the readers call. When the library or one of those
  /// functions is missing, Loaded() is false, and every listing and
  /// unpacking through it ends as one of an archive libarchive cannot
  /// read.
  explicit Libarchive(SharedLibraryLoader* loader,
                      const std::string& name = kLibarchiveName);
  ~Libarchive();
  Libarchive(const Libarchive&) = delete;
  Libarchive& operator=(const Libarchive&) = delete;

  bool Loaded() const { return functions_ != nullptr; }
  /// Null unless Loaded().
  const Functions* functions() const { return functions_.get(); }

  /// The programs' own: loaded by the system's loader on the first call
  /// (from any thread), and kept until the process ends, since a reader
  /// thread may still be in it then.
  static const Libarchive& Shared();

 private:
  std::unique_ptr<SharedLibrary> library_;
  std::unique_ptr<Functions> functions_;
};

/// Tells whether the listing of kind goes through libarchive.
bool LibarchiveListsKind(ArchiveKind kind);

/// Lists source as an archive of kind (one LibarchiveListsKind accepts),
/// reading through buffer's block and asking its stop query before every
/// read. Each member is handed to visitor in stored order: its path with
/// "/" between parts ("\" of Cabinet and RAR becomes "/"), a directory
/// ending in "/" with size 0, its time in local DOS form, attribute 0, its
/// size also as its compressed size (these kinds keep none per member).
///
/// A damaged or cut archive gets the members read before the fault, then
/// "KIND file error: damaged or unreadable archive!" and an empty line;
/// one whose list of members is encrypted gets "KIND file error: the list
/// of members is encrypted!" and an empty line. A 7-Zip archive whose end
/// header does not lie inside the file counts as cut even where
/// libarchive would end without a word; so does every archive when
/// library is not loaded. A failed read marks buffer failed; a stop ends
/// the listing without a message.
void ReadLibarchiveMembers(ArchiveKind kind, ArchiveSource* source,
                           BlockReader* buffer, ArchiveVisitor* visitor,
                           const Libarchive& library = Libarchive::Shared());

/// How an unpacking through libarchive ended.
enum class LibarchiveUnpack {
  kDone,      ///< out holds the member's bytes, at most cap of them
  kNotFound,  ///< no entry of that name and size, a kind it cannot read,
              ///< or libarchive is not loaded
  kFailed,    ///< the entry was found but its data did not unpack
};

/// Opens source as an archive of kind (any kind libarchive reads: 7-Zip,
/// Cabinet, tar, compressed tar, RAR, ISO, ZIP, LZH), goes to the first
/// entry whose name, in the form the kind's reader hands over (compared
/// with "\" taken as "/"), is member.Name() and whose size is member.Size,
/// and puts its first cap bytes into out. stop (may be null) is asked
/// before every read of source.
LibarchiveUnpack UnpackWithLibarchive(ArchiveKind kind, ArchiveSource* source,
                                      const ArchiveMember& member, size_t cap,
                                      BlockReader::StopQuery stop,
                                      std::string* out,
                                      const Libarchive& library = Libarchive::Shared());

}  // namespace kestra

#endif  // KESTRA_FINDER_ARCHIVES_LIBARCHIVE_READER_H_
