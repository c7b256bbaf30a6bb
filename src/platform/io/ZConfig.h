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
// synced and renamed over the old one, and the folder is synced. Other groups, keys, comments
// and the line order stay as they were, and two stores on one file (even in two processes) never
// lose each other's writes. A crash at any moment leaves the old file or the new one, whole.
//
// A store may have two files: the shipped one (defaults and wording) and the user's own, read
// over it key by key (a key there wins). A write goes to the shipped file only where that file
// and its folder are the user's to replace (AtomicFile) and the user's file does not hold the
// key; else to the user's file, whose folder is made private to the user when missing. So a
// program folder the user may not write, a hard-linked file or another user's keeps the user's
// changes in the user's file and stays as it is. The user's folder is neither read nor written
// when it is a link or another user's or others may write it (userdirs::whyNotOwnFolder): said
// once on standard error, read as empty, and a write to it fails with EPERM.
//
// Nothing else is reported here but a file over 1 MiB, said once on standard error and read as
// defaults: a missing, unreadable or garbled file reads as defaults, and a write that cannot be
// made (read-only store, a file that is not writable, bad name, full disk, a lock held by
// another program past the wait) returns false with errno set (ETIMEDOUT for the lock, said
// on standard error too; EROFS for a read-only store, EINVAL for a bad name, EFBIG for a file
// too large, ENOSPC for a full disk) and leaves the files untouched; the caller tells the user.
//
// The file form is IniText's job and the disk is AtomicFile's; a store owns its AtomicFiles
// (which hold only paths) and the entries of the versions it read last. One thread each.
#ifndef OMBRIVANE_PLATFORM_IO_ZCONFIG_H
#define OMBRIVANE_PLATFORM_IO_ZCONFIG_H

#include <memory>
#include <string>

#include "AtomicFile.h"
#include "IniText.h"
#include "QString.h"

class ZConfig {
  public:
    // A store on the file at path (8-bit in the locale's encoding on disk); writable false
    // makes every write fail without touching the file. Nothing is read until the first read.
    ZConfig(const QString& file, bool writable);
    // A writable store on the shipped file with the user's own file at userFile over it (no
    // user's file when userFile is empty); writeShipped false keeps every write from the
    // shipped file (an installed program's, say), even where the writer could replace it.
    ZConfig(const QString& file, const QString& userFile, bool writeShipped);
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

    // The file that the last write went to or was tried on last: the one to name to the user.
    // The shipped file before any write.
    QString lastWrittenFile() const;

  private:
    // One file of the store and what was read of it last.
    struct Layer {
        explicit Layer(const QString& path) : file(path.local8Bit()), path(path) {}
        AtomicFile file;
        QString path;
        bool loaded = false;
        bool toldTooLarge = false;  // said once that the file is over the size read whole
        bool ownFolder = false;     // its folder must be the user's own (the user's file)
        bool toldRefused = false;   // said once that its folder is not
        FileStamp stamp;            // the version that entries were read from
        ini::Entries entries;
    };
    // Reloads layer's entries when its file on disk is not the version last read.
    static void refresh(Layer& layer);
    // Whether layer's folder must be the user's own and is not (said once on standard error).
    static bool folderRefused(Layer& layer);
    // Writes value under group/key into layer's file.
    static bool storeIn(Layer& layer, const std::string& group, const std::string& key,
                        const std::string& value);

    // The decoded value of group/key as UTF-8 bytes, or null when missing.
    const std::string* lookup(const QString& group, const QString& key);
    // Writes value (UTF-8) under group/key, for every writeEntry.
    bool store(const QString& group, const QString& key, const std::string& value);

    Layer shipped;
    std::unique_ptr<Layer> user;  // null without a user's file
    bool writable;
    bool writeShipped;
    const Layer* lastWritten;
};

#endif
