#include "QStringList.h"

#include <algorithm>

void QStringList::sort() {
    // Lists often arrive in order already (a directory read in name order): one pass to
    // see that is far cheaper than sorting again.
    if (!std::is_sorted(begin(), end())) std::sort(begin(), end());
}

QStringList QStringList::split(const QString& sep, const QString& s) {
    QStringList out;
    if (sep.isEmpty()) {
        if (!s.isEmpty()) out.append(s);
        return out;
    }
    int start = 0;
    for (;;) {
        int at = s.find(sep, start);
        QString piece = s.mid(start, at < 0 ? -1 : at - start);
        if (!piece.isEmpty()) out.append(piece);
        if (at < 0) break;
        start = at + sep.length();
    }
    return out;
}

QString QStringList::join(const QString& sep) const {
    QString out = QString::fromUtf16(nullptr, 0);
    for (size_t i = 0; i < size(); ++i) {
        if (i) out += sep;
        out += (*this)[i];
    }
    return out;
}
