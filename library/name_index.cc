/*
 * Finds a record of a FileList by its full name through open-addressed hash tables with linear
 * probing. Each slot holds a record's position, or -1 when empty. The exact-case table is built in
 * the constructor. The caseless table is built only when an exact lookup first misses, and both
 * share one table size.
 */
#include "library/name_index.h"

#include <cstring>

#include "library/file_list.h"
#include "library/text_helpers.h"

namespace kestra {

namespace {

// FNV-1a over the bytes of a text, A-Z lowered when caseless; a record's
// name is hashed as its two parts one after the other.
uint64_t Hash(uint64_t h, std::string_view s, bool caseless) {
  for (char c : s) {
    h ^= uint8_t(caseless ? LoCase(c) : c);
    h *= 0x100000001b3ull;
  }
  return h;
}

const uint64_t kHashStart = 0xcbf29ce484222325ull;

// Hashing the name and then the extension gives the same value as hashing their joined text. This
// lets Lookup hash a whole name string and land in the same slot.
uint64_t HashRecord(const FileRecord& rec, bool caseless) {
  return Hash(Hash(kHashStart, rec.Name, caseless), rec.Ext, caseless);
}

bool SameName(const FileRecord& rec, std::string_view name, bool caseless) {
  // The length check comes first, so splitting the text at the name's length is always within
  // range.
  if (name.size() != rec.Name.size() + rec.Ext.size()) return false;
  std::string_view head = name.substr(0, rec.Name.size());
  std::string_view tail = name.substr(rec.Name.size());
  if (caseless) return EqualsIgnoringCase(head, rec.Name) && EqualsIgnoringCase(tail, rec.Ext);
  return head == rec.Name && tail == rec.Ext;
}

bool SameRecordName(const FileRecord& a, const FileRecord& b, bool caseless) {
  if (a.Name.size() + a.Ext.size() != b.Name.size() + b.Ext.size()) return false;
  return SameName(a, b.FullName(), caseless);
}

}  // namespace

NameIndex::NameIndex(FileList* list) : list_(list) {
  // The slot count starts at 8 and doubles until it is at least twice the record count (5 records
  // give 16). With half the slots or more left empty, every probe ends at an empty slot.
  size_t slots = 8;
  while (slots < 2 * size_t(list->Count())) slots *= 2;
  mask_ = slots - 1;
  Build(false, &exact_);
}

void NameIndex::Build(bool caseless, Table* table) const {
  table->assign(mask_ + 1, -1);
  for (int i = 0; i < list_->Count(); ++i) {
    const FileRecord& rec = *list_->At(i);
    for (size_t slot = HashRecord(rec, caseless) & mask_;; slot = (slot + 1) & mask_) {
      int32_t at = (*table)[slot];
      if (at < 0) {
        (*table)[slot] = i;
        break;
      }
      // An earlier record of the same name keeps its place.
      if (SameRecordName(*list_->At(at), rec, caseless)) break;
    }
  }
}

int32_t NameIndex::Lookup(const Table& table, bool caseless,
                          std::string_view name) const {
  size_t slot = Hash(kHashStart, name, caseless) & mask_;
  while (table[slot] >= 0) {
    if (SameName(*list_->At(table[slot]), name, caseless)) return table[slot];
    slot = (slot + 1) & mask_;
  }
  return -1;
}

FileRecord* NameIndex::Find(std::string_view name) {
  int32_t at = Lookup(exact_, false, name);
  if (at < 0) {
    // Once built, the caseless table has at least 8 slots, so it is never built twice.
    if (caseless_.empty()) Build(true, &caseless_);
    at = Lookup(caseless_, true, name);
  }
  return at < 0 ? nullptr : list_->At(at);
}

}  // namespace kestra
