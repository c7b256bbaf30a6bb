// The framework's settings store: one INI file addressed by group and key.
//
// File form (UTF-8):
//   ; comment               lines whose first non-blank character is ";" or "#"
//   [GROUP]                 starts a group; blanks inside the brackets do not count
//   KEY = value             blanks around "=" do not count; the value is everything after the
//                           first "=", so ";", "#", "=" and "[" inside it are plain text
// Names are case-sensitive. Lines that fit none of these forms are ignored and kept. When a
// key appears twice in a group, the first one counts (and is the one a write changes).
//
// Values are written bare whenever that reads back the same, so hand-written files stay
// readable. A value that begins or ends with a blank or tab, begins with a double quote, or
// holds a control character (line feed, tab, carriage return, ...) is written in double quotes
// with the escapes \\ \" \n \t \r and \xHH for the other control bytes. A bare value is taken
// literally (a backslash in it is just a backslash); a quoted value without a proper closing
// quote is taken literally too. Bytes that are not valid UTF-8 are kept as they are, so a
// value read with QString::fromUtf8 semantics comes back the same. The null text and the empty
// text are both written as an empty value, which reads back as the empty text.
// Booleans are written "true"/"false" and read from "true"/"false"/"1"/"0" in any case.
// Numbers are read with QString::toInt; anything else gives the caller's default.
//
// Every write reaches the disk before it returns: under an exclusive flock on a lock file of
// the user's own beside it (".NAME.lock", waited for 3 s at most), the file is read as it is at
// that moment, the one change is applied, the result goes to a temporary file beside it that is
// synced and renamed over the old one, and the directory is synced. Other groups, keys, comments
// and the line order stay as they were, and two stores on one file (even in two processes) never
// lose each other's writes. A crash at any moment leaves the old file or the new one, whole.
//
// Nothing is reported here: a missing, unreadable or garbled file reads as defaults, and a
// write that cannot be made (read-only store, a file that is not writable, bad name, a lock
// held by another program past the wait) returns false with errno set (ETIMEDOUT for the
// lock, said on standard error too; EROFS for a read-only store, EINVAL for a bad name) and
// leaves the old file untouched; the caller tells the user. A file whose directory is not
// writable, that has other hard links or that is not the writer's own is rewritten in place
// under the lock instead of being replaced (the data is kept, atomicity is not).
//
// The file form is IniText's job and the disk is AtomicFile's; a store owns its AtomicFile
// (which holds only the path) and the entries of the version it read last. One thread each.
#ifndef OMBRIVANE_PLATFORM_IO_ZCONFIG_H
#define OMBRIVANE_PLATFORM_IO_ZCONFIG_H

#include <string>

#include "AtomicFile.h"
#include "IniText.h"
#include "QString.h"

class ZConfig {
  public:
    // A store on the file at path (8-bit in the locale's encoding on disk); writable false
    // makes every write fail without touching the file. Nothing is read until the first read.
    ZConfig(const QString& file, bool writable);
    ZConfig(const ZConfig&) = delete;
    ZConfig& operator=(const ZConfig&) = delete;

    // The value stored under group/key, or def when the file, group or key is missing.
    QString readEntry(const QString& group, const QString& key, const QString& def = QString());
    // The stored boolean, or def when missing or not one of true/false/1/0.
    bool readBoolEntry(const QString& group, const QString& key, bool def = false);
    // The stored number, or def when missing or not a decimal int.
    int readNumEntry(const QString& group, const QString& key, int def = 0);

    // Stores value under group/key on disk at once; false when the write was not made.
    // Group names may not be empty or hold "]"; keys may not be empty, hold "=" or begin with
    // "[", ";" or "#"; neither may hold control characters or begin or end with a blank.
    bool writeEntry(const QString& group, const QString& key, const QString& value);
    // Stores "true" or "false".
    bool writeEntry(const QString& group, const QString& key, bool value);
    // Latin-1 text, as a QString built from it; keeps a literal from being taken for a bool.
    bool writeEntry(const QString& group, const QString& key, const char* value);
    // Stores the decimal form.
    bool writeEntry(const QString& group, const QString& key, int value);

  private:
    // The decoded value of group/key as UTF-8 bytes, or null when missing.
    const std::string* lookup(const QString& group, const QString& key);
    // Reloads the entries when the file on disk is not the version last read.
    void refresh();
    // Writes value (UTF-8) under group/key, for every writeEntry.
    bool store(const QString& group, const QString& key, const std::string& value);

    AtomicFile file;
    bool writable;
    bool loaded = false;
    FileStamp stamp;  // the version that entries were read from
    ini::Entries entries;
};

#endif
