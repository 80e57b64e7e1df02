// A directory's records made for tests of their order: the awkward cases
// of ordering among as many plain files as a test asks for.
#ifndef KESTRA_TESTING_ORDERING_RECORDS_H_
#define KESTRA_TESTING_ORDERING_RECORDS_H_

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "library/descriptions/file_record.h"

namespace kestra {

/// Eleven records, given in this order among the plain files:
///   ".."; a file "same" of 1 byte described "1"; the directories "zz"
///   and "Bin"; "sixteen-byte-pre.b", "sixteen-byte-prefix" and
///   "sixteen-byte-pre-a" of 2 bytes (alike in their first 16 bytes);
///   "\xE9t\xE9" of 0 bytes; "A" of 3 bytes; a second "same" of 1 byte
///   described "2"; ".".
/// The plain files are bulk files "f000", "f001", ... of 0 bytes, all of
/// the same date, in a scrambled order; the eleven stand spread among them.
std::vector<std::unique_ptr<FileRecord>> OrderingRecords(size_t bulk);

/// The names of records in their order, separated by blanks; a record
/// with a description has "#" and the description after its name.
std::string OrderedNames(const std::vector<std::unique_ptr<FileRecord>>& records);

/// The names of the bulk files from first to last (either way round),
/// separated by blanks: BulkNames(0, 2) is "f000 f001 f002".
std::string BulkNames(int first, int last);

}  // namespace kestra

#endif  // KESTRA_TESTING_ORDERING_RECORDS_H_
