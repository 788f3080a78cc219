#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <QString>

#include <optional>

namespace pellorin::store {

// One file of a KeptFiles folder as a record names it: the file's name, its size and a checksum of
// its bytes (32 hex digits), so that a read can tell a whole file from a damaged or missing one.
struct KeptFile {
    QString name;
    qint64 size = 0;
    QString checksum;

    // The record's value: compact JSON, always written the same way for the same file, so that a
    // record naming it can be found by its value.
    QByteArray toValue() const;
    static std::optional<KeptFile> fromValue(const QByteArray &value); // none when not of this form

    friend bool operator==(const KeptFile &, const KeptFile &) = default;
};

// A folder of files kept beside a database for bytes too large to go through its pages: each
// written once under a new random name (32 hex digits), read straight from the file. The folder
// knows nothing of the records that name its files; their database decides when a file is no
// longer named and drops it.
class KeptFiles {
public:
    explicit KeptFiles(QString folder) : m_folder(std::move(folder)) { }
    QString folder() const { return m_folder; }

    // Writes the bytes to a new file (written aside, flushed to the disk and renamed into place, so
    // that the name never stands for part of them) and answers how a record names it. Throws
    // StoreError, and leaves no new file, when the folder or the file cannot be written.
    KeptFile write(const QByteArray &bytes) const;

    // The file's bytes; throws StoreError when it is missing, unreadable or not what was written
    // (another size or checksum).
    QByteArray read(const KeptFile &file) const;

    // The checksum of a record's bytes: two running sums over the bytes as 64-bit words, which a
    // cut, changed or moved word alters. It finds damage, not tampering, and takes a small part of
    // the time a cryptographic digest would over a large PDF.
    static QString checksumOf(QByteArrayView bytes);

    // Removes the file (and nothing when there is none); false when it stays. Never throws.
    bool remove(const QString &name) const;

    // Removes every file of the folder whose name is not in `named` and that was last changed before
    // `changedBefore` (a younger one may belong to a write under way, its record not yet committed):
    // what a write left when it stopped between its file and its record. Never throws.
    void sweep(const QSet<QString> &named, const QDateTime &changedBefore) const;

private:
    QString m_folder;
};

} // namespace pellorin::store
