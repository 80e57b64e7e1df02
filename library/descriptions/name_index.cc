#include "library/descriptions/name_index.h"

#include <algorithm>
#include <cstring>

#include "library/text/text_helpers.h"

namespace kestra {

namespace {

// A hash of the bytes of a name given in one or more parts, eight bytes
// at a time, A-Z lowered when caseless: the same for the same bytes
// however they are split into parts.
class NameHash {
 public:
  explicit NameHash(bool caseless) : caseless_(caseless) {}

  void Add(std::string_view part) {
    size_t i = 0;
    if (filled_ == 0) {
      for (; i + 8 <= part.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, part.data() + i, 8);
        Mix(word);
      }
    }
    for (; i < part.size(); ++i) {
      word_ |= uint64_t(uint8_t(part[i])) << (8 * filled_);
      if (++filled_ == 8) {
        Mix(word_);
        word_ = 0;
        filled_ = 0;
      }
    }
    length_ += part.size();
  }

  uint64_t Value() const {
    uint64_t h = (hash_ ^ (filled_ != 0 ? Lowered(word_) : 0)) * kMultiplier;
    h ^= length_;
    // The low bits choose the slot: every bit of h reaches them.
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return h;
  }

 private:
  static constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
  uint64_t Lowered(uint64_t word) const { return caseless_ ? LowerAsciiWord(word) : word; }
  void Mix(uint64_t word) {
    hash_ = (hash_ ^ Lowered(word)) * kMultiplier;
    hash_ = (hash_ << 29) | (hash_ >> 35);
  }

  bool caseless_;
  uint64_t hash_ = 0x243F6A8885A308D3ull;
  uint64_t word_ = 0;
  size_t filled_ = 0;
  size_t length_ = 0;
};

// How many records after the last one found a look-up tries in order.
const int32_t kLookAhead = 8;

// A list of at most this many records is searched in order: that costs
// less than making the tables, for the few lines a small directory's
// description file holds.
const int32_t kSearchedInOrder = 32;

uint64_t HashName(std::string_view name, bool caseless) {
  NameHash hash(caseless);
  hash.Add(name);
  return hash.Value();
}

bool SameName(std::string_view a, std::string_view b, bool caseless) {
  return caseless ? EqualsIgnoringCase(a, b) : a == b;
}

}  // namespace

NameIndex::NameIndex(const std::vector<std::string>* names, const ListOrder* order)
    : names_(names), order_(order) {
  size_t slots = 8;
  while (slots < 2 * names->size()) slots *= 2;
  mask_ = slots - 1;
}

void NameIndex::Build() {
  // Both tables in one pass over the names.
  exact_.assign(mask_ + 1, Slot());
  caseless_.assign(mask_ + 1, Slot());
  for (int32_t i = 0; i < Count(); ++i) {
    Insert(&exact_, i, false);
    Insert(&caseless_, i, true);
  }
  built_ = true;
}

void NameIndex::Insert(Table* table, int32_t index, bool caseless) const {
  const std::string& name = (*names_)[size_t(index)];
  const uint64_t hash = HashName(name, caseless);
  const uint32_t check = uint32_t(hash >> 32);
  for (size_t slot = hash & mask_;; slot = (slot + 1) & mask_) {
    Slot& at = (*table)[slot];
    if (at.index < 0) {
      at = {index, check};
      return;
    }
    // The name first in list order keeps the place of names that are the
    // same.
    if (at.check == check && SameName((*names_)[size_t(at.index)], name, caseless)) {
      if (Before(index, at.index)) at.index = index;
      return;
    }
  }
}

int32_t NameIndex::Lookup(const Table& table, bool caseless,
                          std::string_view name) const {
  const uint64_t hash = HashName(name, caseless);
  const uint32_t check = uint32_t(hash >> 32);
  for (size_t slot = hash & mask_; table[slot].index >= 0; slot = (slot + 1) & mask_) {
    const Slot& at = table[slot];
    if (at.check == check && SameName((*names_)[size_t(at.index)], name, caseless))
      return at.index;
  }
  return -1;
}

int32_t NameIndex::SearchInOrder(bool caseless, std::string_view name) const {
  int32_t first = -1;
  for (int32_t i = 0; i < Count(); ++i) {
    if (!SameName((*names_)[size_t(i)], name, caseless)) continue;
    if (order_ == nullptr) return i;
    if (first < 0 || Before(i, first)) first = i;
  }
  return first;
}

int32_t NameIndex::SearchOnward(std::string_view name) const {
  const int32_t count = Count();
  int32_t i = last_ + 1;
  for (int32_t tried = 0; tried < count; ++tried, ++i) {
    if (i == count) i = 0;
    if ((*names_)[size_t(i)] == name) return i;
  }
  return -1;
}

int32_t NameIndex::Find(std::string_view name, bool caseless) {
  // Names are unique, so an exact match is the one, wherever it is found.
  // The names after the last one found are tried first: a file written by
  // a save names them in list order, and entries without a description
  // leave gaps between those named.
  int32_t at = -1;
  if (Count() <= kSearchedInOrder) {
    at = SearchOnward(name);
    if (at < 0 && caseless) at = SearchInOrder(true, name);
  } else {
    const int32_t end = std::min(last_ + 1 + kLookAhead, Count());
    for (int32_t next = last_ + 1; next < end; ++next) {
      if ((*names_)[size_t(next)] == name) {
        last_ = next;
        return next;
      }
    }
    if (!built_) Build();
    at = Lookup(exact_, false, name);
    if (at < 0 && caseless) at = Lookup(caseless_, true, name);
  }
  if (at >= 0) last_ = at;
  return at;
}

}  // namespace kestra
