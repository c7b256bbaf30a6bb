// QStringList: splitting, joining and searching lists of texts.
#include "QStringList.h"

#include <algorithm>

void QStringList::sort() {
    // Lists often arrive in order already (a directory read in name order): one pass to
    // see that is far cheaper than sorting again.
    if (!std::is_sorted(begin(), end())) std::sort(begin(), end());
}
