#include "finder/walked_archives.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "finder/archive_descriptions.h"
#include "library/descriptions/file_record.h"
#include "library/listing/formats.h"
#include "library/platform/real_file_system.h"
#include "library/text/code_page.h"
#include "testing/archives/archive_test_support.h"
#include "testing/forwarding_directory.h"
#include "testing/scoped_temp_dir.h"

namespace kestra {
namespace {

ArchiveMember Named(const std::string& name) {
  ArchiveMember member;
  for (char c : name) member.AppendNameByte(static_cast<uint8_t>(c));
  member.Size = name.size() * 10;
  member.CompressedSize = name.size() * 7;
  member.Time = 0x52642800;
  return member;
}

// One walk handed to walked as a reader would hand it over: the members
// named, then the message lines.
void Walk(WalkedArchives* walked, const std::string& archive, ArchiveKind kind,
          const std::vector<std::string>& members,
          const std::vector<std::string>& messages, bool stopped, bool failed) {
  ArchiveVisitor* visitor = walked->Begin(archive, kind);
  if (visitor == nullptr) return;
  for (const std::string& m : members) visitor->Member(Named(m));
  for (const std::string& line : messages) visitor->Message(line);
  walked->End(stopped, failed);
}

// A walk is kept only where the listing would take it as it is: a kind
// searched, read whole, no member the listing looks into; it is handed
// over as often as asked, with its outcome.
TEST(WalkedArchivesTest, KeepsTheWalksTheListingWouldTake) {
  ArchiveListOptions options;
  options.SearchZip = options.SearchLzh = true;
  options.NestedLimit = 1 << 20;
  WalkedArchives walked(options);
  const std::vector<std::string> members = {"readme.txt", "game.exe"};
  Walk(&walked, "plain.zip", ArchiveKind::kZip, members, {}, false, false);
  Walk(&walked, "cut.zip", ArchiveKind::kZip, members, {"cut!", ""}, false, true);
  Walk(&walked, "stopped.zip", ArchiveKind::kZip, members, {}, true, false);
  Walk(&walked, "inner.zip", ArchiveKind::kZip, {"a.txt", "sub/inner.LZH"}, {}, false,
       false);
  // An archive of a kind not searched is no archive to look into.
  Walk(&walked, "other.zip", ArchiveKind::kZip, {"old.arj"}, {}, false, false);
  EXPECT_EQ(walked.Begin("dos.arj", ArchiveKind::kArj), nullptr);
  walked.Unopenable("locked.zip", ArchiveKind::kZip);
  walked.Unopenable("locked.arj", ArchiveKind::kArj);

  struct Case {
    const char* archive;
    ArchiveKind kind;
    ArchiveReadOutcome outcome;
    std::vector<std::string> events;
  } cases[] = {
      {"plain.zip", ArchiveKind::kZip, ArchiveReadOutcome::kRead,
       {"member readme.txt", "member game.exe"}},
      {"cut.zip", ArchiveKind::kZip, ArchiveReadOutcome::kReadFailed,
       {"member readme.txt", "member game.exe", "message cut!", "message "}},
      {"stopped.zip", ArchiveKind::kZip, ArchiveReadOutcome::kNotRecorded, {}},
      {"inner.zip", ArchiveKind::kZip, ArchiveReadOutcome::kNotRecorded, {}},
      {"other.zip", ArchiveKind::kZip, ArchiveReadOutcome::kRead, {"member old.arj"}},
      {"dos.arj", ArchiveKind::kArj, ArchiveReadOutcome::kNotRecorded, {}},
      {"locked.zip", ArchiveKind::kZip, ArchiveReadOutcome::kUnopenable, {}},
      {"locked.arj", ArchiveKind::kArj, ArchiveReadOutcome::kNotRecorded, {}},
      // Asked for as another kind, or by another name: not this walk.
      {"plain.zip", ArchiveKind::kLzh, ArchiveReadOutcome::kNotRecorded, {}},
      {"PLAIN.ZIP", ArchiveKind::kZip, ArchiveReadOutcome::kNotRecorded, {}},
  };
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      RecordingVisitor seen;
      EXPECT_EQ(walked.Read(nullptr, c.archive, c.kind, &seen), c.outcome) << c.archive;
      EXPECT_EQ(seen.events, c.events) << c.archive;
    }
  }
  // The sizes and times of the members come back as they went in.
  RecordingVisitor seen;
  walked.Read(nullptr, "plain.zip", ArchiveKind::kZip, &seen);
  ASSERT_EQ(seen.members.size(), 2u);
  EXPECT_EQ(seen.members[1].Size, 80u);
  EXPECT_EQ(seen.members[1].CompressedSize, 56u);
  EXPECT_EQ(seen.members[1].Time, 0x52642800u);
}

TEST(WalkedArchivesTest, WithoutLookingIntoArchivesAnArchiveMemberIsKept) {
  ArchiveListOptions options;
  options.SearchZip = true;
  options.NestedLimit = 0;
  WalkedArchives walked(options);
  Walk(&walked, "outer.zip", ArchiveKind::kZip, {"inner.zip"}, {}, false, false);
  RecordingVisitor seen;
  EXPECT_EQ(walked.Read(nullptr, "outer.zip", ArchiveKind::kZip, &seen),
            ArchiveReadOutcome::kRead);
  EXPECT_EQ(seen.events, std::vector<std::string>{"member inner.zip"});
}

// The walks of one directory take bounded memory: a walk that would pass
// the bound is not kept, and the archive is read again by its listing.
TEST(WalkedArchivesTest, WalksBeyondTheMemoryBoundAreNotKept) {
  ArchiveListOptions options;
  options.SearchZip = true;
  WalkedArchives walked(options);
  const std::string long_name(200, 'n');
  const size_t per_walk = WalkedArchives::kMaxBytes / 200 / 3;  // a third
  const std::vector<std::string> members(per_walk, long_name);
  for (const char* name : {"a.zip", "b.zip", "c.zip"})
    Walk(&walked, name, ArchiveKind::kZip, members, {}, false, false);
  // A small one still fits beside two thirds and a bit.
  Walk(&walked, "small.zip", ArchiveKind::kZip, {"x"}, {}, false, false);
  CountingVisitor seen;
  EXPECT_EQ(walked.Read(nullptr, "a.zip", ArchiveKind::kZip, &seen),
            ArchiveReadOutcome::kRead);
  EXPECT_EQ(walked.Read(nullptr, "b.zip", ArchiveKind::kZip, &seen),
            ArchiveReadOutcome::kRead);
  EXPECT_EQ(walked.Read(nullptr, "c.zip", ArchiveKind::kZip, &seen),
            ArchiveReadOutcome::kNotRecorded);
  EXPECT_EQ(walked.Read(nullptr, "small.zip", ArchiveKind::kZip, &seen),
            ArchiveReadOutcome::kRead);
  EXPECT_EQ(seen.members, 2 * per_walk + 1);
}

// The findings as comparable text.
std::vector<std::string> Lines(const ArchiveFindings& findings) {
  std::vector<std::string> lines;
  for (const ArchiveFinding& f : findings.items) {
    lines.push_back(std::to_string(int(f.kind)) + "|" + f.archive_line + "|" + f.line +
                    "|" + std::to_string(f.compressed_size));
  }
  return lines;
}

// An archive whose FILE_ID.DIZ was read is listed from that walk: the
// listing is the one a reading of the files gives, and each archive is
// opened once, but for one holding an archive to look into, which the
// listing reads itself.
TEST(WalkedArchivesTest, ADescribedArchiveIsListedWithoutOpeningItAgain) {
  ScopedTempDir tmp;
  const struct {
    const char* fixture;
    const char* name;
  } files[] = {
      {"diz/stored.zip", "stored.zip"}, {"diz/m2.arj", "m2.arj"},
      {"members.zip", "members.zip"},   {"cut.zip", "cut.zip"},
      {"outer.zip", "outer.zip"},       {"members.7z", "members.7z"},
      {"members.lzh", "members.lzh"},
  };
  for (const auto& f : files) {
    std::ofstream out(tmp.Path(f.name), std::ios::binary);
    out << ReadFixture(f.fixture);
  }
  RealFileSystem fs;
  std::unique_ptr<Directory> dir;
  ASSERT_EQ(fs.OpenDirectory(tmp.path(), &dir), kDosOk);
  std::vector<FindRecord> entries;
  ASSERT_EQ(dir->List(ListingDetail::kFullStatus, &entries), kDosOk);

  Formats formats;
  ArchiveListOptions options;
  options.Patterns = {"*.*"};
  options.SearchZip = options.SearchArj = options.SearchSevenZip = true;
  options.NestedLimit = 1 << 20;
  options.formats = &formats;
  options.Widths = {8, 6};

  BlockReader buffer;
  ArchiveFindings read;
  ListArchives(dir.get(), entries, options, &buffer, &read);

  std::vector<std::string> opened;
  OpenRecordingDirectory recording(dir.get(), &opened);
  WalkedArchives walked(options);
  CodePageSetting pages;
  ArchiveDescriptions descriptions(&recording, pages, &buffer, nullptr, &walked);
  int described = 0;
  for (const FindRecord& entry : entries) {
    FileRecord rec;
    const size_t dot = entry.Name.rfind('.');
    rec.Name = entry.Name.substr(0, dot);
    rec.Ext = dot == std::string::npos ? "" : entry.Name.substr(dot);
    rec.Size = entry.Size;
    rec.Attr = entry.Attr;
    described += descriptions.Fill(&rec, DescriptionFile());  // CP437 texts
  }
  EXPECT_EQ(described, 2);  // stored.zip and m2.arj
  ArchiveFindings taken;
  ListArchives(&recording, entries, options, &buffer, &taken, nullptr, &walked);

  EXPECT_EQ(Lines(taken), Lines(read));
  EXPECT_FALSE(Lines(read).empty());
  std::sort(opened.begin(), opened.end());
  // members.lzh: its kind is not searched, but its description is read.
  const std::vector<std::string> want = {"cut.zip",     "m2.arj",     "members.7z",
                                         "members.lzh", "members.zip", "outer.zip",
                                         "outer.zip",  "stored.zip"};
  EXPECT_EQ(opened, want);
}

}  // namespace
}  // namespace kestra
