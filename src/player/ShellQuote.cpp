// Quoting a path so the shell takes every character of it literally.
#include "ShellQuote.h"

QString shellQuote(const QString& text) {
    QString out("'");
    int start = 0;
    for (int at = text.find(QChar('\'')); at >= 0; at = text.find(QChar('\''), start)) {
        out += text.mid(start, at - start);
        // Closes the quoting, escapes one quote, reopens: a'b becomes 'a'\''b'.
        out += QString("'\\''");
        start = at + 1;
    }
    out += text.mid(start);
    out += QChar('\'');
    return out;
}
