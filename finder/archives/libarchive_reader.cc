#include "finder/archives/libarchive_reader.h"

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <locale.h>
#include <span>
#include <type_traits>
#include <vector>

#include "library/platform/date_time.h"

namespace kestra {

const char kLibarchiveName[] = KESTRA_LIBARCHIVE_SONAME;

/// Every libarchive function the readers call, each typed by its
/// declaration in the library's header (decltype names no symbol, so the
/// programs do not link the library), with the decompressions of a
/// compressed tar that the library has built in.
struct Libarchive::Functions {
  using Enable = int (*)(struct archive*);

  decltype(&archive_read_new) read_new;
  decltype(&archive_read_free) read_free;
  decltype(&archive_read_set_read_callback) read_set_read_callback;
  decltype(&archive_read_set_seek_callback) read_set_seek_callback;
  decltype(&archive_read_set_skip_callback) read_set_skip_callback;
  decltype(&archive_read_set_callback_data) read_set_callback_data;
  decltype(&archive_set_error) set_error;
  Enable filter_gzip;
  Enable filter_bzip2;
  Enable filter_xz;
  Enable filter_zstd;
  Enable format_7zip;
  Enable format_cab;
  Enable format_tar;
  Enable format_rar;
  Enable format_rar5;
  Enable format_iso9660;
  Enable format_zip_seekable;
  Enable format_lha;
  decltype(&archive_read_open1) read_open1;
  decltype(&archive_read_next_header) read_next_header;
  decltype(&archive_read_data) read_data;
  decltype(&archive_format) format;
  decltype(&archive_read_has_encrypted_entries) read_has_encrypted_entries;
  decltype(&archive_entry_pathname) entry_pathname;
  decltype(&archive_entry_pathname_utf8) entry_pathname_utf8;
  decltype(&archive_entry_filetype) entry_filetype;
  decltype(&archive_entry_size_is_set) entry_size_is_set;
  decltype(&archive_entry_size) entry_size;
  decltype(&archive_entry_mtime_is_set) entry_mtime_is_set;
  decltype(&archive_entry_mtime) entry_mtime;
  decltype(&archive_entry_is_encrypted) entry_is_encrypted;

  /// Those of filter_gzip, filter_bzip2, filter_xz and filter_zstd that
  /// decompress in the library: one it would run as an outside program is
  /// never used, so no archive starts a program.
  std::vector<Enable> tar_filters;
};
static_assert(std::is_same_v<Libarchive::Functions::Enable,
                             decltype(&archive_read_support_format_7zip)>);

namespace {

/// Sets *function to the library's function called name; false when it
/// has none.
template <typename Function>
bool Find(SharedLibrary* library, const char* name, Function* function) {
  *function = reinterpret_cast<Function>(library->Symbol(name));
  return *function != nullptr;
}

/// Fills f from library; false when a function is missing.
bool FindFunctions(SharedLibrary* library, Libarchive::Functions* f) {
  return Find(library, "archive_read_new", &f->read_new) &&
         Find(library, "archive_read_free", &f->read_free) &&
         Find(library, "archive_read_set_read_callback", &f->read_set_read_callback) &&
         Find(library, "archive_read_set_seek_callback", &f->read_set_seek_callback) &&
         Find(library, "archive_read_set_skip_callback", &f->read_set_skip_callback) &&
         Find(library, "archive_read_set_callback_data", &f->read_set_callback_data) &&
         Find(library, "archive_set_error", &f->set_error) &&
         Find(library, "archive_read_support_filter_gzip", &f->filter_gzip) &&
         Find(library, "archive_read_support_filter_bzip2", &f->filter_bzip2) &&
         Find(library, "archive_read_support_filter_xz", &f->filter_xz) &&
         Find(library, "archive_read_support_filter_zstd", &f->filter_zstd) &&
         Find(library, "archive_read_support_format_7zip", &f->format_7zip) &&
         Find(library, "archive_read_support_format_cab", &f->format_cab) &&
         Find(library, "archive_read_support_format_tar", &f->format_tar) &&
         Find(library, "archive_read_support_format_rar", &f->format_rar) &&
         Find(library, "archive_read_support_format_rar5", &f->format_rar5) &&
         Find(library, "archive_read_support_format_iso9660", &f->format_iso9660) &&
         Find(library, "archive_read_support_format_zip_seekable", &f->format_zip_seekable) &&
         Find(library, "archive_read_support_format_lha", &f->format_lha) &&
         Find(library, "archive_read_open1", &f->read_open1) &&
         Find(library, "archive_read_next_header", &f->read_next_header) &&
         Find(library, "archive_read_data", &f->read_data) &&
         Find(library, "archive_format", &f->format) &&
         Find(library, "archive_read_has_encrypted_entries", &f->read_has_encrypted_entries) &&
         Find(library, "archive_entry_pathname", &f->entry_pathname) &&
         Find(library, "archive_entry_pathname_utf8", &f->entry_pathname_utf8) &&
         Find(library, "archive_entry_filetype", &f->entry_filetype) &&
         Find(library, "archive_entry_size_is_set", &f->entry_size_is_set) &&
         Find(library, "archive_entry_size", &f->entry_size) &&
         Find(library, "archive_entry_mtime_is_set", &f->entry_mtime_is_set) &&
         Find(library, "archive_entry_mtime", &f->entry_mtime) &&
         Find(library, "archive_entry_is_encrypted", &f->entry_is_encrypted);
}

/// Whether the library decompresses a filter itself (it answers
/// ARCHIVE_WARN for one it would run as an outside program).
bool FilterIsBuiltIn(const Libarchive::Functions& f, Libarchive::Functions::Enable enable) {
  struct archive* probe = f.read_new();
  if (probe == nullptr) return false;
  const bool built_in = enable(probe) == ARCHIVE_OK;
  f.read_free(probe);
  return built_in;
}

}  // namespace

Libarchive::Libarchive(SharedLibraryLoader* loader, const std::string& name)
    : library_(loader->Open(name)) {
  if (library_ == nullptr) return;
  auto functions = std::make_unique<Functions>();
  if (!FindFunctions(library_.get(), functions.get())) return;
  for (Functions::Enable e : {functions->filter_gzip, functions->filter_bzip2,
                              functions->filter_xz, functions->filter_zstd}) {
    if (FilterIsBuiltIn(*functions, e)) functions->tar_filters.push_back(e);
  }
  functions_ = std::move(functions);
}

Libarchive::~Libarchive() = default;

const Libarchive& Libarchive::Shared() {
  static const Libarchive* const shared = [] {
    RealSharedLibraryLoader loader;
    return new Libarchive(&loader);
  }();
  return *shared;
}

namespace {

/// The block libarchive is handed, by a listing and an unpacking alike.
constexpr size_t kUnpackBlock = 64 * 1024;

/// Where libarchive's callbacks take their bytes: one source, at a
/// position of our own, read into a block of fixed size.
struct CallbackSource {
  /// The library, for the error a failed read reports.
  const Libarchive::Functions* library = nullptr;
  ArchiveSource* source = nullptr;
  uint64_t length = 0;
  uint64_t position = 0;
  /// The listing's reader (its length and its stop query), or null for an
  /// unpacking.
  BlockReader* buffer = nullptr;
  BlockReader::StopQuery stop = nullptr;
  std::vector<uint8_t> own;
  /// own holds the file's first first_valid bytes, not yet handed over.
  bool first_held = false;
  size_t first_valid = 0;
  bool stopped = false;
  bool failed = false;
};

la_ssize_t ReadCallback(struct archive* a, void* data, const void** out) {
  auto* s = static_cast<CallbackSource*>(data);
  if (s->buffer != nullptr && s->buffer->Stopped()) {
    // A listing answers the run's stop question before every read.
    s->stopped = true;
  } else if (s->stop != nullptr && s->stop()) {
    s->stopped = true;
  } else if (s->first_held && s->position == 0) {
    s->first_held = false;
    *out = s->own.data();
    s->position = s->first_valid;
    return static_cast<la_ssize_t>(s->first_valid);
  } else if (s->position >= s->length) {
    return 0;
  } else {
    s->first_held = false;
    const int64_t n = s->source->ReadAt(s->position, s->own.data(), s->own.size());
    if (n >= 0) {
      *out = s->own.data();
      s->position += static_cast<uint64_t>(n);
      return static_cast<la_ssize_t>(n);
    }
    s->failed = true;
  }
  s->library->set_error(a, s->stopped ? EINTR : EIO, "%s",
                        s->stopped ? "stopped" : "read failed");
  return ARCHIVE_FATAL;
}

la_int64_t SeekCallback(struct archive*, void* data, la_int64_t offset,
                        int whence) {
  auto* s = static_cast<CallbackSource*>(data);
  const int64_t base = whence == SEEK_SET   ? 0
                       : whence == SEEK_CUR ? static_cast<int64_t>(s->position)
                                            : static_cast<int64_t>(s->length);
  if ((offset < 0 && base < -offset) || (offset > 0 && offset > INT64_MAX - base))
    return ARCHIVE_FATAL;
  s->position = static_cast<uint64_t>(base + offset);
  return static_cast<la_int64_t>(s->position);
}

la_int64_t SkipCallback(struct archive*, void* data, la_int64_t request) {
  auto* s = static_cast<CallbackSource*>(data);
  if (request <= 0 || s->position >= s->length) return 0;
  const uint64_t left = s->length - s->position;
  const uint64_t n = static_cast<uint64_t>(request) < left
                         ? static_cast<uint64_t>(request)
                         : left;
  s->position += n;
  return static_cast<la_int64_t>(n);
}

/// Turns on the formats of kind; false for a kind libarchive cannot read.
bool EnableKind(const Libarchive::Functions& f, struct archive* a, ArchiveKind kind) {
  switch (kind) {
    case ArchiveKind::kSevenZip:
      return f.format_7zip(a) == ARCHIVE_OK;
    case ArchiveKind::kCabinet:
      return f.format_cab(a) == ARCHIVE_OK;
    case ArchiveKind::kCompressedTar:
      for (Libarchive::Functions::Enable e : f.tar_filters) e(a);
      return f.format_tar(a) == ARCHIVE_OK;
    case ArchiveKind::kTar:
      return f.format_tar(a) == ARCHIVE_OK;
    case ArchiveKind::kRar:
      return f.format_rar(a) == ARCHIVE_OK && f.format_rar5(a) == ARCHIVE_OK;
    case ArchiveKind::kIso:
      return f.format_iso9660(a) == ARCHIVE_OK;
    case ArchiveKind::kZip:
      return f.format_zip_seekable(a) == ARCHIVE_OK;
    case ArchiveKind::kLzh:
      return f.format_lha(a) == ARCHIVE_OK;
    case ArchiveKind::kArj:
    case ArchiveKind::kArc:
      return false;
  }
  return false;
}

/// The kind's name in its messages.
const char* KindName(ArchiveKind kind) {
  switch (kind) {
    case ArchiveKind::kSevenZip:
      return "7-Zip";
    case ArchiveKind::kCabinet:
      return "Cabinet";
    case ArchiveKind::kRar:
      return "RAR";
    case ArchiveKind::kIso:
      return "ISO";
    default:
      return "tar";
  }
}

/// libarchive turns names stored as UTF-16 (7-Zip, RAR 5, Joliet) into the
/// character set of the calling thread's locale. Within its scope this
/// thread's character set is UTF-8, so those names arrive whole, while
/// names stored as bytes (tar) still arrive as stored; the process's
/// locale is left as it is.
class Utf8ThreadLocale {
 public:
  /// Does nothing unless wanted: names kept as bytes need no conversion,
  /// and the locale's conversions cost a compressed tar's listing time.
  explicit Utf8ThreadLocale(bool wanted) {
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    if (wanted && utf8 != locale_t(0)) previous_ = uselocale(utf8);
  }
  ~Utf8ThreadLocale() {
    if (previous_ != locale_t(0)) uselocale(previous_);
  }
  Utf8ThreadLocale(const Utf8ThreadLocale&) = delete;
  Utf8ThreadLocale& operator=(const Utf8ThreadLocale&) = delete;

 private:
  locale_t previous_ = locale_t(0);
};

/// libarchive over one source, freed at the end of the scope.
class LibarchiveHandle {
 public:
  LibarchiveHandle(const Libarchive::Functions& f, CallbackSource* source)
      : f_(f), archive_(f.read_new()) {
    if (archive_ == nullptr) return;
    f.read_set_read_callback(archive_, &ReadCallback);
    f.read_set_seek_callback(archive_, &SeekCallback);
    f.read_set_skip_callback(archive_, &SkipCallback);
    f.read_set_callback_data(archive_, source);
  }
  ~LibarchiveHandle() {
    if (archive_ != nullptr) f_.read_free(archive_);
  }
  LibarchiveHandle(const LibarchiveHandle&) = delete;
  LibarchiveHandle& operator=(const LibarchiveHandle&) = delete;

  /// Null when libarchive had no memory for it.
  struct archive* get() const { return archive_; }

 private:
  const Libarchive::Functions& f_;
  struct archive* archive_;
};

/// Whether the kind keeps names as bytes with "\\" as an ordinary
/// character (tar), rather than with "\\" between parts.
bool NamesAreBytes(ArchiveKind kind) {
  return kind == ArchiveKind::kTar || kind == ArchiveKind::kCompressedTar ||
         kind == ArchiveKind::kZip || kind == ArchiveKind::kLzh;
}

/// The entry's path as libarchive gives it under Utf8ThreadLocale.
const char* EntryPath(const Libarchive::Functions& f, struct archive_entry* entry) {
  const char* path = f.entry_pathname(entry);
  return path != nullptr ? path : f.entry_pathname_utf8(entry);
}

/// Fills member from entry as the listing hands it over.
void TakeEntry(const Libarchive::Functions& f, ArchiveKind kind,
               struct archive_entry* entry, ArchiveMember* member) {
  member->ClearName();
  const char* path = EntryPath(f, entry);
  for (const char* p = path != nullptr ? path : ""; *p != '\0'; ++p) {
    // A path as stored keeps its "./" prefix and its "\" in tar; the kinds
    // of DOS and Windows store "\" between parts.
    const char c = *p;
    member->AppendNameByte(c == '\\' && !NamesAreBytes(kind) ? '/' : c);
  }
  const bool directory = f.entry_filetype(entry) == AE_IFDIR;
  if (directory && (member->StoredLength == 0 || member->Name().back() != '/'))
    member->AppendNameByte('/');
  const la_int64_t size = f.entry_size_is_set(entry) ? f.entry_size(entry) : 0;
  member->Size = directory || size < 0 ? 0 : static_cast<uint64_t>(size);
  member->CompressedSize = member->Size;
  member->Time = PackUnixTime(f.entry_mtime_is_set(entry)
                                  ? static_cast<time_t>(f.entry_mtime(entry))
                                  : 0);
  member->Attr = 0;
  member->Encrypted = f.entry_is_encrypted(entry) != 0;
  member->PackedKnown = false;
  member->DataInPlace = false;
  member->Method = 0;
  member->Flags = 0;
}

uint64_t Le64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

/// A 7-Zip archive keeps its list of members in an end header that its
/// start header points to. Tells whether the archive that starts with
/// first (and is length bytes long) is a 7-Zip archive whose end header
/// lies past the end of the file (a cut archive, which libarchive 3.6
/// would end without a word).
bool SevenZipEndHeaderMissing(std::span<const uint8_t> first, uint64_t length) {
  static constexpr uint8_t kSignature[6] = {'7', 'z', 0xBC, 0xAF, 0x27, 0x1C};
  constexpr uint64_t kStartHeader = 32;
  if (first.size() < kStartHeader || length < kStartHeader) return false;
  for (size_t i = 0; i < sizeof kSignature; ++i)
    if (first[i] != kSignature[i]) return false;
  const uint64_t offset = Le64(first.data() + 12);
  const uint64_t size = Le64(first.data() + 20);
  const uint64_t room = length - kStartHeader;
  return offset > room || size > room - offset;
}

void EndMessage(ArchiveVisitor* visitor, ArchiveKind kind, const char* what) {
  visitor->Message(std::string(KindName(kind)) + " file error: " + what);
  visitor->Message("");
}

/// Tells whether two paths are one, "\" and "/" taken as one.
bool SamePath(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const char x = a[i] == '\\' ? '/' : a[i];
    const char y = b[i] == '\\' ? '/' : b[i];
    if (x != y) return false;
  }
  return true;
}

/// Tells whether the path libarchive gives for entry names member: its
/// stored name, or the Unicode name beside it (libarchive gives a RAR
/// 1.5-4 member's Unicode form where it has one).
bool SameName(const Libarchive::Functions& f, ArchiveKind kind,
              struct archive_entry* entry, const ArchiveMember& member) {
  ArchiveMember listed;
  TakeEntry(f, kind, entry, &listed);
  return SamePath(listed.Name(), member.Name()) ||
         (member.UnicodeLength > 0 && !member.UnicodeCut &&
          SamePath(listed.Name(), member.Unicode()));
}

}  // namespace

bool LibarchiveListsKind(ArchiveKind kind) {
  return kind == ArchiveKind::kSevenZip || kind == ArchiveKind::kCabinet ||
         kind == ArchiveKind::kCompressedTar;
}

void ReadLibarchiveMembers(ArchiveKind kind, ArchiveSource* source,
                           BlockReader* buffer, ArchiveVisitor* visitor,
                           const Libarchive& library) {
  // Open's first read also tells the length of a file opened without
  // its status.
  buffer->Open(source, 0);
  if (buffer->Stopped() || buffer->Failed()) return;
  if (kind == ArchiveKind::kSevenZip) {
    // The start header is read whole, whatever the listing's block, so a
    // small block cannot hide a cut archive.
    uint8_t start[32];
    const int64_t got = source->ReadAt(0, start, sizeof start);
    if (got < 0) {
      buffer->MarkFailed();
      return;
    }
    if (SevenZipEndHeaderMissing(
            std::span<const uint8_t>(start, static_cast<size_t>(got)),
            buffer->Length())) {
      EndMessage(visitor, kind, "damaged or unreadable archive!");
      return;
    }
  }
  const Libarchive::Functions* f = library.functions();
  if (f == nullptr) {
    // Without the library no archive of these kinds can be read.
    EndMessage(visitor, kind, "damaged or unreadable archive!");
    return;
  }
  Utf8ThreadLocale utf8(!NamesAreBytes(kind));
  CallbackSource callbacks;
  callbacks.library = f;
  callbacks.source = source;
  callbacks.length = buffer->Length();
  callbacks.buffer = buffer;
  // libarchive is handed blocks of one fixed size, whatever the listing's
  // block: some of its format checks look only at the bytes a read gave,
  // so a smaller block could change what it finds.
  callbacks.own.resize(kUnpackBlock);
  LibarchiveHandle handle(*f, &callbacks);
  struct archive* a = handle.get();
  if (a == nullptr) {
    EndMessage(visitor, kind, "damaged or unreadable archive!");
    return;
  }
  if (!EnableKind(*f, a, kind)) return;
  int result = f->read_open1(a);
  ArchiveMember member;
  struct archive_entry* entry = nullptr;
  while (result == ARCHIVE_OK) {
    result = f->read_next_header(a, &entry);
    if (result != ARCHIVE_OK && result != ARCHIVE_WARN) break;
    if (callbacks.stopped || buffer->Stopped()) return;
    TakeEntry(*f, kind, entry, &member);
    visitor->Member(member);
    result = ARCHIVE_OK;
  }
  if (callbacks.failed) buffer->MarkFailed();
  if (result == ARCHIVE_EOF || callbacks.stopped || buffer->Stopped() ||
      callbacks.failed)
    return;
  // libarchive answers the question about encryption only once a format
  // took the archive.
  const bool names_encrypted = kind == ArchiveKind::kSevenZip &&
                               f->format(a) == ARCHIVE_FORMAT_7ZIP &&
                               f->read_has_encrypted_entries(a) > 0;
  EndMessage(visitor, kind,
             names_encrypted ? "the list of members is encrypted!"
                             : "damaged or unreadable archive!");
}

LibarchiveUnpack UnpackWithLibarchive(ArchiveKind kind, ArchiveSource* source,
                                      const ArchiveMember& member, size_t cap,
                                      BlockReader::StopQuery stop,
                                      std::string* out,
                                      const Libarchive& library) {
  out->clear();
  const Libarchive::Functions* f = library.functions();
  if (f == nullptr) return LibarchiveUnpack::kNotFound;
  Utf8ThreadLocale utf8(!NamesAreBytes(kind));
  CallbackSource callbacks;
  callbacks.library = f;
  callbacks.source = source;
  callbacks.stop = stop;
  callbacks.own.resize(kUnpackBlock);
  // The first read tells the length of a file opened without its status;
  // its bytes serve libarchive's first read.
  const int64_t first = source->ReadStart(callbacks.own.data(), kUnpackBlock,
                                          &callbacks.length);
  if (first < 0) return LibarchiveUnpack::kFailed;
  callbacks.first_valid = static_cast<size_t>(first);
  callbacks.first_held = true;
  LibarchiveHandle handle(*f, &callbacks);
  struct archive* a = handle.get();
  if (a == nullptr || !EnableKind(*f, a, kind) || f->read_open1(a) != ARCHIVE_OK)
    return LibarchiveUnpack::kNotFound;
  struct archive_entry* entry = nullptr;
  for (;;) {
    const int result = f->read_next_header(a, &entry);
    if (result != ARCHIVE_OK && result != ARCHIVE_WARN)
      return LibarchiveUnpack::kNotFound;
    if (f->entry_filetype(entry) == AE_IFDIR) continue;
    const la_int64_t size = f->entry_size_is_set(entry) ? f->entry_size(entry) : -1;
    if (size >= 0 && static_cast<uint64_t>(size) == member.Size &&
        SameName(*f, kind, entry, member))
      break;
  }
  char chunk[16 * 1024];
  while (out->size() < cap) {
    const size_t want = cap - out->size() < sizeof chunk ? cap - out->size() : sizeof chunk;
    const la_ssize_t n = f->read_data(a, chunk, want);
    if (n < 0) return LibarchiveUnpack::kFailed;
    if (n == 0) break;
    out->append(chunk, static_cast<size_t>(n));
  }
  return LibarchiveUnpack::kDone;
}

}  // namespace kestra
