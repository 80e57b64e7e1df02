/*
 * Turns the generaldisplay section into ListSettings fields, using a default for each key the
 * section lacks.
 */
#include "library/settings/list_settings.h"

#include <string>

#include "library/settings/settings.h"

namespace kestra {

namespace {

const char kSection[] = "generaldisplay";

const char* const kSortWords[] = {"name",     "ext",     "size",     "date",
                                  "rev-name", "rev-ext", "rev-size", "rev-date"};

}  // namespace

// Gives the word's position plus one, so "name" is 1 and "rev-date" is 8; any other word gives
// kSortUnset.
int SortCriterionFromWord(std::string_view word) {
  for (int i = 0; i < 8; ++i)
    if (word == kSortWords[i]) return i + 1;
  return kSortUnset;
}

void ReadListSettings(const SettingsStore& settings, ListSettings* list) {
  // "left.left", also the default, gives mode 1 and "right.left" gives 2. Any other text gives 0,
  // which NameField shows in its joined 12-column form.
  std::string justify = settings.GetString(kSection, "justify", "left.left");
  if (justify == "left.left")
    list->JustifyMode = 1;
  else if (justify == "right.left")
    list->JustifyMode = 2;
  else
    list->JustifyMode = 0;

  list->FullSize = settings.GetChar(kSection, "fullsize", 'n') == 'y';
  list->ShowHidden = settings.GetChar(kSection, "hidden", 'n') == 'y';

  // Any value other than "utf-8" or "utf8" falls back to cp437.
  const std::string encoding = settings.GetString(kSection, "encoding", "cp437");
  list->DefaultEncoding = encoding == "utf-8" || encoding == "utf8"
                              ? TextEncoding::kUtf8
                              : TextEncoding::kCp437;

  int criterion =
      SortCriterionFromWord(settings.GetString(kSection, "sortcriteria", "name"));
  // An unknown word leaves the criterion already in list unchanged.
  if (criterion != kSortUnset) list->SortCriterion = criterion;
}

}  // namespace kestra
