#pragma once

#include "JournalRecords.h"

#include <QByteArray>

#include <optional>
#include <string>

namespace CleanCore::JournalCodec {

// Reads the journal file's entries one at a time, so that an append or an update can pass each entry
// on without holding the whole journal in memory. Throws JournalError on the first decoding error.
class Reader {
public:
    // The bytes must outlive the reader. Checks that the top level opens an array.
    explicit Reader(const QByteArray &bytes);

    // The next entry; nothing after the last one, once the rest of the file has been checked too.
    std::optional<JournalEntry> next();

private:
    JournalEntry entry();
    JournalItem item();
    std::vector<JournalItem> items();
    QString string();
    std::string key();
    qint64 integer(const char *key);
    void skipValue();
    void skipNumber();
    void expect(char c);
    bool consume(char c);
    void skipWhitespace();
    char peek();
    [[noreturn]] void syntaxError() const;

    const char *const m_begin;
    const char *m_at;
    const char *const m_end;
    bool m_first = true;
    bool m_done = false;
};

// Writes entries in the file's form (pretty-printed, keys sorted, dates in UTC to whole seconds).
// takeBytes() hands over what has been written so far, so that a caller can stream it to a file.
class Writer {
public:
    Writer();
    void add(const JournalEntry &entry);
    // Closes the array; nothing may be added after.
    void finish();
    qsizetype pendingBytes() const { return m_out.size(); }
    QByteArray takeBytes();

private:
    void string(const QString &text);
    void member(const char *indent, const char *key);

    QByteArray m_out;
    bool m_empty = true;
};

} // namespace CleanCore::JournalCodec
