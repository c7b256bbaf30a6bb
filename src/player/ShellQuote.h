// The one way a path enters a shell command line.
#ifndef OMBRIVANE_PLAYER_SHELLQUOTE_H
#define OMBRIVANE_PLAYER_SHELLQUOTE_H

#include "QString.h"

// The text in single quotes, each quote inside written as '\'' , so that /bin/sh
// takes every character literally: blanks, "$", back-quotes, ";", line feeds, "%".
QString shellQuote(const QString& text);

#endif
