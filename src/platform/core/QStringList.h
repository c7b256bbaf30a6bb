// A list of texts, as the toolkit has it: a value type over a vector of shared QStrings.
#ifndef OMBRIVANE_PLATFORM_QSTRINGLIST_H
#define OMBRIVANE_PLATFORM_QSTRINGLIST_H

#include <initializer_list>
#include <vector>

#include "QString.h"

class QStringList : public std::vector<QString> {
  public:
    QStringList() = default;
    QStringList(std::initializer_list<QString> items) : std::vector<QString>(items) {}

    QStringList& append(const QString& s) {
        push_back(s);
        return *this;
    }
    QStringList& operator<<(const QString& s) { return append(s); }
    int count() const { return static_cast<int>(size()); }
    // Sorts by code point: the first differing character decides, a prefix comes first.
    void sort();
};

#endif
