/*
 * Keeps the walk of each archive's headers made while a directory was read, and replays it when
 * the listing asks for that archive. Begin starts a Recorder for a searched kind while under the
 * memory bound. The Recorder takes the members and messages and notes any member that is itself a
 * searched archive. End keeps a recording only when the walk was not stopped, had no such member,
 * and fits in what remains of kMaxBytes.
 */
#include "finder/walked_archives.h"

#include <optional>
#include <utility>

namespace kestra {

void WalkedArchives::Recorder::Member(const ArchiveMember& member) {
  recording.Member(member);
  // With NestedLimit at zero no member is looked into, so none makes the walk nested.
  if (options_.NestedLimit > 0 && !member.NameCut) {
    const std::optional<ArchiveKind> inner = ArchiveKindOfName(member.Name());
    if (inner && KindSearched(options_, *inner)) nested = true;
  }
}

ArchiveVisitor* WalkedArchives::Begin(const std::string& name, ArchiveKind kind) {
  // A recorder left by a Begin with no End is dropped first.
  recorder_.reset();
  if (!KindSearched(options_, kind) || bytes_ >= kMaxBytes) return nullptr;
  name_ = name;
  kind_ = kind;
  recorder_ = std::make_unique<Recorder>(options_);
  return recorder_.get();
}

void WalkedArchives::End(bool stopped, bool failed) {
  if (recorder_ == nullptr) return;
  std::unique_ptr<Recorder> done = std::move(recorder_);
  const std::string& blob = done->recording.blob();
  // Subtracting from kMaxBytes rather than adding to bytes_ cannot overflow, since bytes_ only
  // grows while it stays within kMaxBytes.
  if (stopped || done->nested || blob.size() > kMaxBytes - bytes_) return;
  bytes_ += blob.size();
  walks_[name_] = Walk{kind_, failed ? ArchiveReadOutcome::kReadFailed
                                     : ArchiveReadOutcome::kRead,
                       blob};
}

void WalkedArchives::Unopenable(const std::string& name, ArchiveKind kind) {
  recorder_.reset();
  if (!KindSearched(options_, kind)) return;
  walks_[name] = Walk{kind, ArchiveReadOutcome::kUnopenable, std::string()};
}

ArchiveReadOutcome WalkedArchives::Read(Directory*, const std::string& path,
                                        ArchiveKind kind, ArchiveVisitor* visitor) {
  const auto found = walks_.find(path);
  // A walk recorded under another kind is not handed over.
  if (found == walks_.end() || found->second.kind != kind)
    return ArchiveReadOutcome::kNotRecorded;
  // A recording made here always holds together.
  ReplayArchive(found->second.blob, visitor);
  return found->second.outcome;
}

}  // namespace kestra
