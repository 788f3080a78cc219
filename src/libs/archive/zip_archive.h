#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace pellorin::archive {

// A ZIP file that could not be written or read: not an archive, a damaged entry, or an entry larger
// than the reader was allowed to take.
class ArchiveError : public std::runtime_error {
public:
    enum class Kind { Invalid, TooLarge };
    ArchiveError(Kind kind, const QString &message)
        : std::runtime_error(message.toStdString()), m_kind(kind), m_message(message) { }
    Kind kind() const { return m_kind; }
    QString message() const { return m_message; }

private:
    Kind m_kind;
    QString m_message;
};

struct ZipEntry {
    QString name;
    QByteArray bytes;
};

// Packs the entries, in the order given, into one ZIP file in memory; every entry is compressed with
// Deflate at `level` (1 fastest to 9 smallest; the fastest keeps a large workbook's write several
// times quicker for a little more size). Names are stored as given (UTF-8), each entry a regular
// file of mode 0644 for Unix. Throws ArchiveError when
// libzip refuses.
QByteArray writeZip(const QList<ZipEntry> &entries, int level = 1);

// A ZIP file held in memory, opened read-only. The bytes are copied, so the reader owns what it reads.
class ZipReader {
public:
    // Throws ArchiveError (Invalid) when the bytes are not a ZIP file.
    explicit ZipReader(const QByteArray &bytes);
    ~ZipReader();
    ZipReader(const ZipReader &) = delete;
    ZipReader &operator=(const ZipReader &) = delete;

    QStringList entryNames() const;
    bool contains(const QString &name) const;
    // The size the entry declares once inflated; none when there is no such entry.
    std::optional<qint64> declaredSize(const QString &name) const;
    // The entry inflated, none when there is no such entry. Refuses (ArchiveError TooLarge) an entry
    // that declares, or turns out to hold, more than `maxBytes` before inflating past that limit; a
    // damaged entry throws ArchiveError (Invalid).
    std::optional<QByteArray> read(const QString &name, qint64 maxBytes) const;

private:
    struct Impl;
    Impl *m_impl;
};

} // namespace pellorin::archive
