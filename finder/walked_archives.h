// The archives of one directory whose headers were walked while the
// directory was read (for their FILE_ID.DIZ), held so that their listing
// takes what that walk handed over instead of opening them again.
#ifndef KESTRA_FINDER_WALKED_ARCHIVES_H_
#define KESTRA_FINDER_WALKED_ARCHIVES_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "finder/archives/archive_listing.h"
#include "finder/archives/archive_member.h"
#include "finder/catalog/record_codec.h"

namespace kestra {

/// Holds, per archive file of one directory, what one walk of its headers
/// handed over, for the listing of that directory (an ArchiveMemberSource
/// over these walks). Only a walk the listing would make the same way is
/// kept: a file of a kind the listing searches, read whole (not stopped),
/// none of whose members is an archive the listing would look into (those
/// need the file). The recordings of one directory take bounded memory;
/// an archive beyond that is read again by its listing.
class WalkedArchives : public ArchiveMemberSource {
 public:
  /// What the recordings of one directory may hold, in bytes: about ten
  /// thousand members. The walk keeps a few dozen directories read ahead.
  static constexpr size_t kMaxBytes = size_t{512} << 10;

  /// options are the listing's, which must outlive this.
  explicit WalkedArchives(const ArchiveListOptions& options) : options_(options) {}

  /// Starts the walk of the archive file name, of kind: the visitor to hand
  /// its members and messages to, or null when its listing would not take
  /// them (a kind not searched, or the memory bound reached).
  ArchiveVisitor* Begin(const std::string& name, ArchiveKind kind);
  /// The walk begun last is over: kept when it was read whole. failed: a
  /// read of it, or its closing, failed.
  void End(bool stopped, bool failed);
  /// The archive file name could not be opened.
  void Unopenable(const std::string& name, ArchiveKind kind);

  /// Hands the kept walk of the archive file path in dir to visitor (as
  /// often as asked: a listing cut short is made again); kNotRecorded when
  /// none was kept.
  ArchiveReadOutcome Read(Directory* dir, const std::string& path, ArchiveKind kind,
                          ArchiveVisitor* visitor) override;

 private:
  /// Records one walk and notes whether a member is an archive that the
  /// listing would look into.
  class Recorder : public ArchiveVisitor {
   public:
    explicit Recorder(const ArchiveListOptions& options) : options_(options) {}
    void Member(const ArchiveMember& member) override;
    void Message(std::string_view line) override { recording.Message(line); }

    ArchiveRecording recording;
    bool nested = false;

   private:
    const ArchiveListOptions& options_;
  };

  struct Walk {
    ArchiveKind kind;
    ArchiveReadOutcome outcome;
    std::string blob;
  };

  const ArchiveListOptions& options_;
  std::unordered_map<std::string, Walk> walks_;
  size_t bytes_ = 0;
  std::string name_;
  ArchiveKind kind_ = ArchiveKind::kZip;
  std::unique_ptr<Recorder> recorder_;
};

}  // namespace kestra

#endif  // KESTRA_FINDER_WALKED_ARCHIVES_H_
