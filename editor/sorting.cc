#include "editor/sorting.h"

#include "editor/browser.h"
#include "editor/editor.h"
#include "library/descriptions/file_list.h"
#include "library/settings/list_settings.h"

namespace kestra {

void SortList(Editor* e, int criterion) {
  e->settings.listSettings.SortCriterion = criterion;
  e->view.CurrentList->Resort(e->settings.listSettings);
  e->reversePending = false;
  RefreshIndicators(e, false);
  e->view.topIndex = 0;
  e->view.currentIndex = 0;
  DrawList(e);
  MakeCurrent(e, 0);
}

bool SortCommand(Editor* e, uint16_t key) {
  int criterion = 0;
  switch (key) {
    case kKeyCtrlR:
      e->reversePending = !e->reversePending;
      RefreshIndicators(e, false);
      return true;
    case kKeyCtrlN:
      criterion = kSortName;
      break;
    case kKeyCtrlE:
      criterion = kSortExt;
      break;
    case kKeyCtrlS:
      criterion = kSortSize;
      break;
    case kKeyCtrlD:
      criterion = kSortDate;
      break;
    default:
      return false;
  }
  // The reverse orders are the plain ones plus four.
  SortList(e, e->reversePending ? criterion + 4 : criterion);
  return true;
}

}  // namespace kestra
