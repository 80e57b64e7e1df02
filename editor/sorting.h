// Sorting the shown list: Ctrl-R for the reverse order of the next sort,
// and the four sort keys (name, extension, size, date).
#ifndef KESTRA_EDITOR_SORTING_H_
#define KESTRA_EDITOR_SORTING_H_

#include <cstdint>

namespace kestra {

struct Editor;

/// Sorts the list by criterion (1-8) and puts the bar on the first entry.
void SortList(Editor* e, int criterion);
/// Carries out Ctrl-R or a sort key; tells whether key was one of them.
bool SortCommand(Editor* e, uint16_t key);

}  // namespace kestra

#endif  // KESTRA_EDITOR_SORTING_H_
