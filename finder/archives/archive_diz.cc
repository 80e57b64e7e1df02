#include "finder/archives/archive_diz.h"

#include "finder/archives/archive_listing.h"
#include "finder/archives/member_bytes.h"
#include "library/text/diz_text.h"

namespace kestra {

namespace {

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

/// Keeps the first top-level FILE_ID.DIZ and DESC.SDI a reader hands over,
/// and hands everything on to also (when given).
class DizMembers : public ArchiveVisitor {
 public:
  explicit DizMembers(ArchiveVisitor* also) : also_(also) {}

  void Member(const ArchiveMember& m) override {
    if (also_ != nullptr) also_->Member(m);
    if (!diz && IsTopLevelMember(m.Name(), "FILE_ID.DIZ")) {
      diz_member = m;
      diz = true;
    } else if (!sdi && IsTopLevelMember(m.Name(), "DESC.SDI")) {
      sdi_member = m;
      sdi = true;
    }
  }
  void Message(std::string_view line) override {
    if (also_ != nullptr) also_->Message(line);
  }

  bool diz = false;
  bool sdi = false;
  ArchiveMember diz_member;
  ArchiveMember sdi_member;

 private:
  ArchiveVisitor* also_;
};

}  // namespace

bool IsTopLevelMember(std::string_view stored_name, std::string_view name) {
  return EqualsIgnoringAsciiCase(stored_name, name);
}

bool ReadArchiveDiz(ArchiveKind kind, ArchiveSource* source, BlockReader* buffer,
                    std::string* bytes, ArchiveVisitor* walk, bool* walk_failed) {
  bytes->clear();
  DizMembers found(walk);
  ReadArchiveMembers(kind, source, buffer, &found);
  if (walk_failed != nullptr) *walk_failed = buffer->Failed();
  if (buffer->Stopped()) return false;
  if (!found.diz && !found.sdi) return false;
  const ArchiveMember& member = found.diz ? found.diz_member : found.sdi_member;
  // The walk just read this archive through buffer: what it holds serves.
  return HasBytes(ReadMemberBytes(kind, source, member, kDizBytes, buffer, bytes,
                                  /*buffer_on_source=*/true));
}

std::optional<ArchiveKind> DizArchiveKind(std::string_view file_name) {
  return ArchiveKindOfName(file_name);
}

}  // namespace kestra
