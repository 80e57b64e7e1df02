/*
 * Checks the cache by counting the listings it passes through. A CountingFileSystem sits between
 * the cache and a FakeFileSystem and counts each listing that reaches it. The tests check that one
 * directory text is read once, that another text or a change forces a new read, and that writes
 * still reach the fake.
 */
#include "library/listing_cache.h"

#include <gtest/gtest.h>

#include "testing/counting_file_system.h"
#include "testing/fake_file_system.h"

namespace kestra {
namespace {

std::vector<std::string> Names(const std::vector<FindRecord>& entries) {
  std::vector<std::string> names;
  for (const FindRecord& e : entries) names.push_back(e.Name);
  return names;
}

TEST(ListingCache, ListsADirectoryOnceUntilSomethingChanges) {
  FakeFileSystem fake;
  CountingFileSystem fs(&fake);
  fake.AddFile("/d/a", "");
  fake.AddFile("/d/b", "");
  ASSERT_EQ(fs.ChangeDirectory("/d"), kDosOk);
  ListingCache cache(&fs);
  std::vector<FindRecord> first, second;
  // After the change to /d, "." lists "." and ".." as well as the two files.
  ASSERT_EQ(cache.ListDirectory(".", &first), kDosOk);
  ASSERT_EQ(cache.ListDirectory(".", &second), kDosOk);
  EXPECT_EQ(fs.listings.total, 1);
  EXPECT_EQ(Names(second), (std::vector<std::string>{".", "..", "a", "b"}));
  EXPECT_EQ(Names(first), Names(second));

  ASSERT_EQ(cache.ListDirectory("/", &second), kDosOk);  // another text
  EXPECT_EQ(fs.listings.total, 2);
  EXPECT_EQ(Names(second), (std::vector<std::string>{"d"}));

  ASSERT_EQ(cache.ListDirectory("/", &second), kDosOk);
  EXPECT_EQ(fs.listings.total, 2);
  // Remove forgets the listing, so the next "." is read again and no longer shows "a".
  EXPECT_EQ(cache.Remove("/d/a"), kDosOk);
  ASSERT_EQ(cache.ListDirectory(".", &second), kDosOk);
  EXPECT_EQ(fs.listings.total, 3);
  EXPECT_EQ(Names(second), (std::vector<std::string>{".", "..", "b"}));
}

// The failure code is kept and returned twice from one read. ChangeDirectory fails, yet it still
// forgets, so the third listing reaches the base.
TEST(ListingCache, FailuresAreRememberedAndPassedOn) {
  FakeFileSystem fake;
  CountingFileSystem fs(&fake);
  fake.AddDirectory("/d");
  fake.FailPath("/d", kDosNotReady);
  ListingCache cache(&fs);
  std::vector<FindRecord> entries;
  EXPECT_EQ(cache.ListDirectory("/d", &entries), kDosNotReady);
  EXPECT_EQ(cache.ListDirectory("/d", &entries), kDosNotReady);
  EXPECT_EQ(fs.listings.total, 1);
  EXPECT_EQ(cache.ChangeDirectory("/d"), kDosNotReady);
  EXPECT_EQ(cache.ListDirectory("/d", &entries), kDosNotReady);
  EXPECT_EQ(fs.listings.total, 2);
}

TEST(ListingCache, WritesGoThroughAndForgetTheListing) {
  FakeFileSystem fake;
  CountingFileSystem fs(&fake);
  fake.AddFile("/d/a", "");
  ASSERT_EQ(fs.ChangeDirectory("/d"), kDosOk);
  ListingCache cache(&fs);
  std::vector<FindRecord> entries;
  ASSERT_EQ(cache.ListDirectory(".", &entries), kDosOk);
  // Names are answered from the kept listing.
  std::vector<std::string> names;
  // The count stays 1: the names come from the kept listing, and they leave out "." and "..".
  ASSERT_EQ(cache.ListNames(".", &names), kDosOk);
  EXPECT_EQ(names, (std::vector<std::string>{"a"}));
  EXPECT_EQ(fs.listings.total, 1);

  WriteFailure failure = WriteFailure::kNone;
  ASSERT_EQ(cache.WriteFileDurably("/d/new", "text", 0644, &failure), kDosOk);
  EXPECT_EQ(fake.Contents("/d/new"), "text");
  ASSERT_EQ(cache.ListDirectory(".", &entries), kDosOk);
  EXPECT_EQ(fs.listings.total, 2);
  EXPECT_EQ(Names(entries), (std::vector<std::string>{".", "..", "a", "new"}));

  // ReplaceFile moves the contents onto /d/a and forgets, so the new listing no longer shows
  // "new".
  ASSERT_EQ(cache.ReplaceFile("/d/new", "/d/a"), kDosOk);
  EXPECT_EQ(fake.Contents("/d/a"), "text");
  ASSERT_EQ(cache.ListDirectory(".", &entries), kDosOk);
  EXPECT_EQ(Names(entries), (std::vector<std::string>{".", "..", "a"}));
}

}  // namespace
}  // namespace kestra
