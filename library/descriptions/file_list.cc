#include "library/descriptions/file_list.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <string_view>

#include "library/descriptions/description_file.h"
#include "library/platform/find.h"
#include "library/platform/wildcard.h"

namespace kestra {

namespace {

int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Compares the text x1 followed by x2 with y1 followed by y2 by byte
// values, without joining them; a text that is a prefix of the other is
// the lower one.
int CompareJoined(std::string_view x1, std::string_view x2,
                  std::string_view y1, std::string_view y2) {
  size_t pos = 0;
  for (;;) {
    std::string_view x = pos < x1.size() ? x1.substr(pos)
                                         : x2.substr(std::min(pos - x1.size(), x2.size()));
    std::string_view y = pos < y1.size() ? y1.substr(pos)
                                         : y2.substr(std::min(pos - y1.size(), y2.size()));
    if (x.empty() || y.empty()) break;
    size_t n = std::min(x.size(), y.size());
    int r = memcmp(x.data(), y.data(), n);  // memcmp compares as unsigned char
    if (r != 0) return Sign(r);
    pos += n;
  }
  size_t xn = x1.size() + x2.size(), yn = y1.size() + y2.size();
  return xn < yn ? -1 : (xn > yn ? 1 : 0);
}

int CompareTextKeys(const FileRecord& a, const FileRecord& b, bool ext_first) {
  if (ext_first) return CompareJoined(a.Ext, a.Name, b.Ext, b.Name);
  return CompareJoined(a.Name, a.Ext, b.Name, b.Ext);
}

int64_t DateKey(const DateTime& t) {
  return int64_t(t.Year) * 100000000 + int64_t(t.Month) * 1000000 +
         int64_t(t.Day) * 10000 + int64_t(t.Hour) * 100 + int64_t(t.Min);
}

int64_t NumberKey(const FileRecord& r, bool by_date) {
  return by_date ? DateKey(r.Time) : r.Size;
}

// Compares in the natural direction of a criterion of 1 to 4.
int CompareAscending(const FileRecord& a, const FileRecord& b, int base) {
  bool ext_first = base == kSortExt;
  if (base == kSortSize || base == kSortDate) {
    int64_t ka = NumberKey(a, base == kSortDate);
    int64_t kb = NumberKey(b, base == kSortDate);
    if (ka != kb) return ka < kb ? -1 : 1;
  }
  return CompareTextKeys(a, b, ext_first);
}

}  // namespace

bool IsDotEntry(const FileRecord& rec) {
  const std::string& n = rec.Name;
  return !n.empty() && n[0] == '.' && (n.size() == 1 || (n.size() == 2 && n[1] == '.'));
}

int Compare(const FileRecord* a, const FileRecord* b, int criterion) {
  if (a == nullptr || b == nullptr) {
    if (a == nullptr && b == nullptr) return 0;
    return a == nullptr ? -1 : 1;
  }
  if (IsDotEntry(*a)) return -1;
  if (IsDotEntry(*b)) return 1;
  if (a->IsDir != b->IsDir) return a->IsDir ? -1 : 1;

  if (criterion < kSortName || criterion > kSortRevDate) criterion = kSortName;
  if (criterion >= kSortRevName)
    return CompareAscending(*b, *a, criterion - (kSortRevName - kSortName));
  return CompareAscending(*a, *b, criterion);
}

namespace {

// One record's place in a sort: its keys as numbers, computed once, so
// that nearly every comparison needs nothing else, and its index.
struct SortItem {
  /// The first 16 bytes of the text key (name and extension, or extension
  /// and name), the first byte highest, zeros after the text's end:
  /// comparing them as numbers orders as comparing the texts does, unless
  /// they are equal (names hold no zero byte).
  uint64_t head = 0;
  uint64_t tail = 0;
  int64_t number = 0;
  uint32_t index = 0;
  bool dir = false;
  bool dot = false;  ///< "." or "..", which take no keys
};

// The eight bytes at p as a number, the first byte highest.
[[gnu::always_inline]] inline uint64_t HighFirst(const unsigned char* p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
  return word;
}

// The four bytes at p likewise.
[[gnu::always_inline]] inline uint32_t HighFirst32(const unsigned char* p) {
  uint32_t word;
  std::memcpy(&word, p, sizeof word);
  if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap32(word);
  return word;
}

// The two bytes at p likewise.
[[gnu::always_inline]] inline uint16_t HighFirst16(const unsigned char* p) {
  return uint16_t((p[0] << 8) | p[1]);
}

// The first n bytes at p (n at most 8) as a number, the first byte
// highest, zeros after them, where p[n] is zero when n is below 8 (the end
// of a std::string's text): a read below eight bytes takes that zero in,
// and none goes beyond it. The bytes go straight into the number: a
// buffer stored bytewise and loaded as a word would make the load wait for
// the stores.
[[gnu::always_inline]] inline uint64_t LeadingBytes(const unsigned char* p, size_t n) {
  if (n >= 8) return HighFirst(p);
  if (n >= 3) {
    // p[0..3] and p[n-3..n], which overlap.
    return (uint64_t(HighFirst32(p)) << 32) | (uint64_t(HighFirst32(p + n - 3)) << (56 - 8 * n));
  }
  if (n == 0) return 0;
  return uint64_t(HighFirst16(p)) << 48;
}

// Puts the first 16 bytes of x1 followed by x2 into head and tail, the
// first byte highest, zeros after the text's end: comparing them as
// numbers orders as comparing the texts does, unless they are equal
// (names hold no zero byte).
[[gnu::always_inline]] inline void SetTextPrefix(const std::string& x1, const std::string& x2,
                                                 uint64_t* head, uint64_t* tail) {
  const auto* p1 = reinterpret_cast<const unsigned char*>(x1.data());
  const auto* p2 = reinterpret_cast<const unsigned char*>(x2.data());
  const size_t n1 = x1.size();
  const size_t n2 = x2.size();
  if (n1 >= 8) {
    *head = HighFirst(p1);
    if (n1 >= 16) {
      *tail = HighFirst(p1 + 8);
    } else {
      const size_t rest = n1 - 8;
      *tail = LeadingBytes(p1 + 8, rest) |
              (LeadingBytes(p2, std::min<size_t>(n2, 8)) >> (8 * rest));
    }
    return;
  }
  // x2's first 16 bytes, moved down by x1's length (a shift of 64 in two
  // steps, so that none of them is the word's width).
  const uint64_t head2 = LeadingBytes(p2, std::min<size_t>(n2, 8));
  const uint64_t tail2 = n2 > 8 ? LeadingBytes(p2 + 8, std::min<size_t>(n2 - 8, 8)) : 0;
  const unsigned shift = unsigned(8 * n1);
  *head = LeadingBytes(p1, n1) | (head2 >> shift);
  *tail = ((head2 << 1) << (63 - shift)) | (tail2 >> shift);
}

void SetTextPrefix(const std::string& x1, const std::string& x2, SortItem* item) {
  SetTextPrefix(x1, x2, &item->head, &item->tail);
}

// The number of items from which a sort goes by the bytes of the keys
// rather than by comparing them.
const size_t kRadixFrom = 256;

// The most records a list keeps for its next scan. Under the sanitizers a
// list keeps none, so that a record used after its list was cleared is
// caught.
#ifdef KESTRA_SANITIZED
constexpr size_t kSpareRecords = 0;
#else
constexpr size_t kSpareRecords = 1024;
#endif
// The most records a cleared list keeps room to point to.
constexpr size_t kKeptRecordRoom = 4096;

// Sorts items, none of them "." or "..", stably by their keys as a sort by
// them alone orders them: directories first, then the number (when
// by_number), the head and the tail, the last three in reverse when
// reversed. Goes by one byte of the keys at a time, the lowest first, and
// passes over a byte that every item has alike.
void RadixSort(SortItem* items, size_t n, bool reversed, bool by_number) {
  // The keys as unsigned words, the first compared last, and the item's
  // place.
  struct Keys {
    uint64_t word[4];  // tail, head, number, file (0 for a directory)
    uint32_t at;
  };
  std::vector<Keys> keys(n);
  std::vector<Keys> spare(n);
  const uint64_t flip = reversed ? ~uint64_t(0) : 0;
  for (size_t i = 0; i < n; ++i) {
    Keys& k = keys[i];
    k.at = uint32_t(i);
    k.word[0] = items[i].tail ^ flip;
    k.word[1] = items[i].head ^ flip;
    // The sign bit turned makes signed order unsigned order.
    k.word[2] = (uint64_t(items[i].number) ^ (uint64_t(1) << 63)) ^ flip;
    k.word[3] = items[i].dir ? 0 : 1;
  }
  // The bits in which the items differ: a byte that every item has alike
  // orders nothing, and is passed over.
  uint64_t differ[4] = {};
  for (int w = 0; w < 4; ++w) {
    uint64_t any = 0;
    uint64_t all = ~uint64_t(0);
    for (const Keys& k : keys) {
      any |= k.word[w];
      all &= k.word[w];
    }
    differ[w] = any ^ all;
  }
  // The bytes of each word that take part: the number's only when it
  // orders, the kind's lowest alone.
  const int bytes_of[4] = {8, 8, by_number ? 8 : 0, 1};
  uint32_t count[256];
  for (int w = 0; w < 4; ++w) {
    for (int b = 0; b < bytes_of[w]; ++b) {
      if (((differ[w] >> (8 * b)) & 0xFF) == 0) continue;
      const auto digit = [w, b](const Keys& k) { return size_t(k.word[w] >> (8 * b)) & 0xFF; };
      std::fill(std::begin(count), std::end(count), 0);
      for (const Keys& k : keys) ++count[digit(k)];
      uint32_t start = 0;
      for (uint32_t& c : count) {
        const uint32_t here = c;
        c = start;
        start += here;
      }
      for (const Keys& k : keys) spare[count[digit(k)]++] = k;
      keys.swap(spare);
    }
  }
  std::vector<SortItem> sorted(n);
  for (size_t i = 0; i < n; ++i) sorted[i] = items[keys[i].at];
  std::copy(sorted.begin(), sorted.end(), items);
}

// Sorts the items from first to last, none of them "." or "..", as
// std::sort by lower does, by their keys' bytes: stably, so that items of
// equal keys stay in reverse of the records, as lower orders them; only a
// run of equal keys whose texts may go on beyond them needs lower itself.
template <typename Lower>
void SortLong(std::vector<SortItem>::iterator first, std::vector<SortItem>::iterator last,
              bool reversed, bool by_number, const Lower& lower) {
  RadixSort(&*first, size_t(last - first), reversed, by_number);
  const auto same_keys = [](const SortItem& a, const SortItem& b) {
    return a.dir == b.dir && a.number == b.number && a.head == b.head && a.tail == b.tail;
  };
  for (auto run = first; run != last;) {
    auto end = run + 1;
    while (end != last && same_keys(*run, *end)) ++end;
    if (end - run > 1) std::sort(run, end, lower);
    run = end;
  }
}

// Lists up to this long are sorted on the stack: their places fit in a
// byte.
constexpr size_t kShortList = 256;
// Up to this many items are sorted by insertion, which is fastest there.
constexpr ptrdiff_t kInsertionSortUpTo = 32;

// One record of a short list: its keys as words, made so that comparing
// them as unsigned numbers, the first word first, orders the records in
// the direction of the list (a reversed order inverts them). The words
// are the number key, when the order goes by one, and the first 16 bytes
// of the text key as SetTextPrefix makes them, whose last byte gives way
// to the record's place in the list.
template <int kWords>
struct ShortItem {
  uint64_t word[kWords];

  size_t index() const { return size_t(word[kWords - 1] & 0xFF); }
};

// Whether the record at a goes before the one at b when their keys are
// alike: by their whole text keys, and when those are equal too, the later
// one first (as inserting one by one puts them). Rarely needed, so kept
// out of the sort's loop.
[[gnu::noinline]] bool LowerByText(const std::unique_ptr<FileRecord>* recs, size_t a, size_t b,
                                   bool reversed, bool ext_first) {
  const int c = CompareTextKeys(*recs[a], *recs[b], ext_first);
  if (c != 0) return reversed ? c > 0 : c < 0;
  return a > b;
}

// Sorts the items from first to last, all directories or all files.
template <int kWords>
void SortShortItems(ShortItem<kWords>* first, ShortItem<kWords>* last,
                    const std::unique_ptr<FileRecord>* recs, bool reversed, bool ext_first) {
  const auto lower = [&](const ShortItem<kWords>& a, const ShortItem<kWords>& b) {
    for (int w = 0; w + 1 < kWords; ++w)
      if (a.word[w] != b.word[w]) return a.word[w] < b.word[w];
    const uint64_t x = a.word[kWords - 1];
    const uint64_t y = b.word[kWords - 1];
    // Words that differ above the place byte decide.
    if ((x ^ y) > 0xFF) return x < y;
    return LowerByText(recs, a.index(), b.index(), reversed, ext_first);
  };
  if (last - first < 2) return;
  if (last - first > kInsertionSortUpTo) {
    std::sort(first, last, lower);
    return;
  }
  for (ShortItem<kWords>* next = first + 1; next != last; ++next) {
    if (!lower(*next, next[-1])) continue;
    const ShortItem<kWords> item = *next;
    ShortItem<kWords>* at = next;
    do {
      *at = at[-1];
      --at;
    } while (at != first && lower(item, at[-1]));
    *at = item;
  }
}

// Orders a list of at most kShortList records as inserting them one by one
// would (see OrderAsInserted), with no memory but the stack: "." and ".."
// first in their given order, then the directories, then the files.
template <int kWords>
void SortShort(std::vector<std::unique_ptr<FileRecord>>* records, bool reversed, int base) {
  const bool ext_first = base == kSortExt;
  const uint64_t flip = reversed ? ~uint64_t(0) : 0;
  const size_t n = records->size();
  std::unique_ptr<FileRecord>* slots = records->data();

  FileRecord* dots[kShortList];
  ShortItem<kWords> items[kShortList];
  // Directories from the front of items, files from the back.
  size_t dot_count = 0;
  size_t dir_count = 0;
  size_t file_count = 0;
  for (size_t i = 0; i < n; ++i) {
    FileRecord* rec = slots[i].get();
    if (IsDotEntry(*rec)) {
      dots[dot_count++] = rec;
      continue;
    }
    ShortItem<kWords>& item = rec->IsDir ? items[dir_count++] : items[n - 1 - file_count++];
    uint64_t head, tail;
    if (ext_first)
      SetTextPrefix(rec->Ext, rec->Name, &head, &tail);
    else
      SetTextPrefix(rec->Name, rec->Ext, &head, &tail);
    if constexpr (kWords == 3) {
      // The sign bit turned makes signed order unsigned order.
      item.word[0] = (uint64_t(NumberKey(*rec, base == kSortDate)) ^ (uint64_t(1) << 63)) ^ flip;
    }
    item.word[kWords - 2] = head ^ flip;
    item.word[kWords - 1] = ((tail ^ flip) & ~uint64_t(0xFF)) | i;
  }
  ShortItem<kWords>* const files = items + (n - file_count);
  SortShortItems(items, items + dir_count, slots, reversed, ext_first);
  SortShortItems(files, items + n, slots, reversed, ext_first);

  // The records in their order, then in their slots.
  FileRecord* order[kShortList];
  size_t count = 0;
  for (size_t i = 0; i < dot_count; ++i) order[count++] = dots[i];
  for (size_t i = 0; i < dir_count; ++i) order[count++] = slots[items[i].index()].get();
  for (size_t i = 0; i < file_count; ++i) order[count++] = slots[files[i].index()].get();
  for (size_t i = 0; i < count; ++i) {
    (void)slots[i].release();
    slots[i].reset(order[i]);
  }
}

// Orders records as inserting them one by one would (see
// OrderAsInserted), with the keys computed beforehand. A list longer than
// kShortList throws std::bad_alloc when its keys do not fit in memory; the
// records are then unchanged.
void SortByKeys(std::vector<std::unique_ptr<FileRecord>>* records, int criterion) {
  if (criterion < kSortName || criterion > kSortRevDate) criterion = kSortName;
  const bool reversed = criterion >= kSortRevName;
  const int base = reversed ? criterion - (kSortRevName - kSortName) : criterion;
  const bool by_number = base == kSortSize || base == kSortDate;
  const bool ext_first = base == kSortExt;

  const size_t n = records->size();
  if (n <= kShortList) {
    if (by_number)
      SortShort<3>(records, reversed, base);
    else
      SortShort<2>(records, reversed, base);
    return;
  }
  std::vector<SortItem> items(n);
  // "." and ".." stand first, the other items in reverse of the records:
  // a list sorted the other way round is then in order already.
  size_t dots = 0;
  size_t others = 0;
  for (size_t i = 0; i < n; ++i) {
    const FileRecord& rec = *(*records)[i];
    const bool dot = IsDotEntry(rec);
    SortItem& item = dot ? items[dots++] : items[n - 1 - others++];
    item.index = uint32_t(i);
    item.dot = dot;
    if (dot) continue;
    if (ext_first)
      SetTextPrefix(rec.Ext, rec.Name, &item);
    else
      SetTextPrefix(rec.Name, rec.Ext, &item);
    item.number = by_number ? NumberKey(rec, base == kSortDate) : 0;
    item.dir = rec.IsDir;
  }

  // "." and ".." come first in their given order. Equal records come in
  // reverse of their given order, each placed before the first that does
  // not compare lower; the index decides, so a plain sort, which needs no
  // memory of its own, will do.
  const std::unique_ptr<FileRecord>* recs = records->data();
  const auto lower = [&](const SortItem& a, const SortItem& b) {
    if (a.dot || b.dot) return a.dot && (!b.dot || a.index < b.index);
    if (a.dir != b.dir) return a.dir;
    if (a.number != b.number) return reversed ? a.number > b.number : a.number < b.number;
    if (a.head != b.head) return reversed ? a.head > b.head : a.head < b.head;
    if (a.tail != b.tail) return reversed ? a.tail > b.tail : a.tail < b.tail;
    const int c = CompareTextKeys(*recs[a.index], *recs[b.index], ext_first);
    if (c != 0) return reversed ? c > 0 : c < 0;
    return a.index > b.index;
  };
  // A list in order already, or in the reverse order, needs no sort.
  const auto rest = items.begin() + ptrdiff_t(dots);
  if (!std::is_sorted(items.begin(), items.end(), lower)) {
    if (std::is_sorted(rest, items.end(),
                       [&lower](const SortItem& a, const SortItem& b) { return lower(b, a); }))
      std::reverse(rest, items.end());
    else if (n - dots < kRadixFrom)
      std::sort(items.begin(), items.end(), lower);
    else
      SortLong(rest, items.end(), reversed, by_number, lower);
  }

  // The records follow their items, cycle by cycle: the item at each place
  // names the record that belongs there, and names its own place once it
  // has it.
  std::unique_ptr<FileRecord>* slots = records->data();
  for (size_t start = 0; start < n; ++start) {
    if (items[start].index == start) continue;
    std::unique_ptr<FileRecord> held = std::move(slots[start]);
    size_t at = start;
    for (;;) {
      const size_t from = items[at].index;
      items[at].index = uint32_t(at);
      if (from == start) {
        slots[at] = std::move(held);
        break;
      }
      slots[at] = std::move(slots[from]);
      at = from;
    }
  }
}

}  // namespace

bool OrderAsInserted(std::vector<std::unique_ptr<FileRecord>>* records,
                     int criterion) {
  try {
    SortByKeys(records, criterion);
    return true;
  } catch (const std::bad_alloc&) {
  }
  // Short of memory: the same order through Compare itself, which needs
  // none. Inserting one by one puts each record before the first one that
  // does not compare lower, so equal records end up newest first: sorting
  // the reversed sequence stably gives that order. "." and ".." go to the
  // front in their given order (without the buffer a stable partition may
  // take).
  size_t first = 0;
  for (size_t i = 0; i < records->size(); ++i) {
    if (!IsDotEntry(*(*records)[i])) continue;
    std::rotate(records->begin() + ptrdiff_t(first), records->begin() + ptrdiff_t(i),
                records->begin() + ptrdiff_t(i) + 1);
    ++first;
  }
  std::reverse(records->begin() + ptrdiff_t(first), records->end());
  std::stable_sort(records->begin() + ptrdiff_t(first), records->end(),
                   [criterion](const std::unique_ptr<FileRecord>& x,
                               const std::unique_ptr<FileRecord>& y) {
                     return Compare(x.get(), y.get(), criterion) < 0;
                   });
  return false;
}

FileList::FileList(FileSystem* fs, const ListSettings& settings)
    : fs_(fs), settings_(settings) {}

void FileList::Clear() {
  // The records are kept for the next scan, as many as a usual directory
  // has and only those with short texts; the rest go.
  for (std::unique_ptr<FileRecord>& rec : records_) {
    if (spare_records_.size() >= kSpareRecords) break;
    if (rec->SmallTexts()) spare_records_.push_back(std::move(rec));
  }
  // The room for the record pointers stays too, unless a large directory
  // made it large.
  if (records_.capacity() > kKeptRecordRoom)
    std::vector<std::unique_ptr<FileRecord>>().swap(records_);
  else
    records_.clear();
  Status = kListComplete;
  Capacity = 0;
  FindError = 0;
  shared_desc_file_.reset();
  desc_file_ = &own_desc_file_;
  own_desc_file_.Clear(settings_.DefaultEncoding, settings_.CodePages.Fixed());
}

void FileList::Init(const std::string& path, const std::string& pattern,
                    int limit) {
  Clear();
  if (path.empty()) {
    Capacity = std::clamp(limit, 0, kMaxListCapacity);
    return;
  }
  Capacity = (limit <= 0 || limit > kMaxListCapacity) ? kMaxListCapacity : limit;
  // One reading of the directory serves the scan and the search for the
  // description file under any case of its name.
  std::vector<FindRecord> entries;
  try {
    FindError = fs_->ListDirectory(".", &entries);
  } catch (const std::bad_alloc&) {
    // Nothing of the directory is known: a listing that failed, not an
    // empty directory.
    Status = kListOutOfMemory;
    FindError = kDosOutOfMemory;
  }
  if (FindError != kDosOk) return;
  Scan(entries, pattern);
  try {
    const DescriptionFileLocation location = LocateDescriptionFile(entries);
    if (location.from_backup) HideBackup(location.name);
    // Taken before the file is read: a change made during the read gives
    // another identity later, never the same one.
    if (!location.name.empty()) fs_->Identify(location.name, &own_desc_file_.identity);
    ReadDescriptionFile(fs_, this, location);
  } catch (const std::bad_alloc&) {
    Status = kListOutOfMemory;
  }
}

void FileList::InitFromEntries(const std::vector<FindRecord>& entries,
                               const std::string& pattern, int limit,
                               const DescriptionFileLocation& desc_file,
                               std::string desc_bytes, bool desc_read) {
  Clear();
  Capacity = (limit <= 0 || limit > kMaxListCapacity) ? kMaxListCapacity : limit;
  Scan(entries, pattern);
  if (desc_file.name.empty()) return;
  try {
    if (desc_file.from_backup) HideBackup(desc_file.name);
    own_desc_file_.name = desc_file.name;
    own_desc_file_.from_backup = desc_file.from_backup;
    if (!desc_read) {
      own_desc_file_.unreadable = true;
      return;
    }
    ReadDescriptions(std::move(desc_bytes));
  } catch (const std::bad_alloc&) {
    Status = kListOutOfMemory;
  }
}

void FileList::InitFromEntries(const std::vector<FindRecord>& entries,
                               const std::string& pattern, int limit,
                               std::shared_ptr<const DescriptionFile> desc_file) {
  Clear();
  Capacity = (limit <= 0 || limit > kMaxListCapacity) ? kMaxListCapacity : limit;
  Scan(entries, pattern);
  shared_desc_file_ = std::move(desc_file);
  desc_file_ = shared_desc_file_.get();
  if (desc_file_->name.empty()) return;
  try {
    if (desc_file_->from_backup) HideBackup(desc_file_->name);
    if (desc_file_->Lines().empty()) return;
    std::string name;
    for (const std::unique_ptr<FileRecord>& rec : records_) {
      name.assign(rec->Name).append(rec->Ext);
      rec->SetLine(desc_file_->Find(name));
    }
  } catch (const std::bad_alloc&) {
    Status = kListOutOfMemory;
  }
}

std::shared_ptr<const DescriptionFile> ReadEveryEntryDescriptions(
    const std::vector<FindRecord>& entries, const ListSettings& settings,
    const DescriptionFileLocation& location, std::string bytes, bool read) {
  auto file = std::make_shared<DescriptionFile>();
  file->Clear(settings.DefaultEncoding, settings.CodePages.Fixed());
  file->name = location.name;
  file->from_backup = location.from_backup;
  if (location.name.empty()) return file;
  if (!read) {
    file->unreadable = true;
    return file;
  }
  // The names the file is matched to: every entry a list takes, in the
  // order of the directory, which a list's order sorts only where lines
  // name several entries alike.
  std::vector<std::string> names;
  std::vector<size_t> entry_of;  // each name's place among entries
  // Bytes with no line to match (none, or not read because no line shows
  // a description) need no names.
  if (!bytes.empty()) {
    names.reserve(entries.size());
    entry_of.reserve(entries.size());
    const uint8_t mask = settings.ShowHidden ? kMaskFileListHidden : kMaskFileList;
    // A backup read in place of the description file is hidden: not
    // listed unless hidden entries are.
    bool backup_hidden = !location.from_backup || settings.ShowHidden;
    for (size_t i = 0; i < entries.size(); ++i) {
      const FindRecord& entry = entries[i];
      if (!AttributesMatchMask(entry.Attr, mask)) continue;
      if (!backup_hidden && entry.Name == location.name && (entry.Attr & kAttrDirectory) == 0) {
        backup_hidden = true;
        continue;
      }
      names.push_back(entry.Name);
      entry_of.push_back(i);
    }
  }
  // As a list orders them; records that compare equal are listed in
  // reverse of their order in the directory.
  const ListOrder order = [&](int32_t a, int32_t b) {
    const FileRecord x = FileRecord::InitFromFind(entries[entry_of[size_t(a)]]);
    const FileRecord y = FileRecord::InitFromFind(entries[entry_of[size_t(b)]]);
    const int c = kestra::Compare(&x, &y, settings.SortCriterion);
    return c < 0 || (c == 0 && a > b);
  };
  file->Read(std::move(bytes), std::move(names), settings.DefaultEncoding, settings.CodePages,
             &order);
  return file;
}

void FileList::ReadDescriptions(std::string bytes) {
  shared_desc_file_.reset();
  desc_file_ = &own_desc_file_;
  std::vector<std::string> names;
  names.reserve(records_.size());
  for (const std::unique_ptr<FileRecord>& rec : records_) {
    std::string& name = names.emplace_back();
    name.reserve(rec->Name.size() + rec->Ext.size());
    name.append(rec->Name).append(rec->Ext);
  }
  own_desc_file_.Read(std::move(bytes), std::move(names), settings_.DefaultEncoding,
                      settings_.CodePages);
  // The records are the names read for, in the same order.
  for (size_t i = 0; i < records_.size(); ++i)
    records_[i]->SetLine(own_desc_file_.LineOfEntry(i));
}

void FileList::Scan(const std::vector<FindRecord>& entries,
                    const std::string& pattern) {
  const uint8_t mask = settings_.ShowHidden ? kMaskFileListHidden : kMaskFileList;
  const bool every_name = MatchesEveryName(pattern);
  // The room of the records a cleared list held is used again.
  std::vector<std::unique_ptr<FileRecord>> found;
  found.swap(records_);
  found.clear();
  try {
    found.reserve(std::min(size_t(Capacity), entries.size()));
    for (const FindRecord& entry : entries) {
      if (found.size() >= size_t(Capacity)) break;
      if (!AttributesMatchMask(entry.Attr, mask) ||
          (!every_name && !MatchesPattern(pattern, entry.Name)))
        continue;
      if (!spare_records_.empty()) {
        // A record of the list cleared last is filled again.
        found.push_back(std::move(spare_records_.back()));
        spare_records_.pop_back();
        found.back()->ReuseFor(entry);
        continue;
      }
      // The record is built in its allocation, not moved there.
      found.push_back(std::unique_ptr<FileRecord>(new FileRecord(FileRecord::InitFromFind(entry))));
    }
  } catch (const std::bad_alloc&) {
    Status = kListOutOfMemory;
  }
  if (!OrderAsInserted(&found, settings_.SortCriterion)) Status = kListOutOfMemory;
  records_ = std::move(found);
  if (Count() == Capacity) Status = kListTooManyFiles;
}

void FileList::HideBackup(const std::string& name) {
  for (size_t i = 0; i < records_.size(); ++i) {
    if (records_[i]->FullName() != name || records_[i]->IsDir) continue;
    records_[i]->Attr |= kAttrHidden;
    if (!settings_.ShowHidden) records_.erase(records_.begin() + ptrdiff_t(i));
    return;
  }
}

bool FileList::Insert(std::unique_ptr<FileRecord>* rec) {
  if (Count() >= Capacity) return false;
  const FileRecord* key = rec->get();
  auto pos = std::lower_bound(
      records_.begin(), records_.end(), key,
      [this](const std::unique_ptr<FileRecord>& item, const FileRecord* k) {
        return Compare(item.get(), k) < 0;
      });
  records_.insert(pos, std::move(*rec));
  return true;
}

void FileList::Resort(const ListSettings& settings) {
  settings_ = settings;
  Capacity = Count();
  OrderAsInserted(&records_, settings_.SortCriterion);
}

int FileList::FirstThat(
    const std::function<bool(const FileRecord&)>& test) const {
  for (size_t i = 0; i < records_.size(); ++i)
    if (test(*records_[i])) return int(i);
  return -1;
}

void FileList::Free(int index) {
  records_.at(size_t(index));  // an index outside the list ends the program
  records_.erase(records_.begin() + index);
}

}  // namespace kestra
