/*
 * Writes bytes to files of their own in one folder, reads them back with a check, and removes
 * them. KeptFiles::write answers a KeptFile, whose toValue gives the text for a record; fromValue
 * turns that text back into what read needs. Names can come from stored text, so fromValue, read
 * and remove each test their form before it is trusted as part of a path. The folder path is the
 * only state, and nothing is cached.
 */
#include "store/kept_files.h"

#include "store/store_error.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QUuid>

#include <algorithm>
#include <cstring>

namespace pellorin::store {

namespace {

// A name this folder could have written: 32 lower-case hex digits and nothing else, so that a
// record's value never reaches outside the folder.
bool isKeptName(const QString &name) {
    if (name.size() != 32) {
        return false;
    }
    return std::all_of(name.cbegin(), name.cend(), [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
    });
}

} // namespace

QByteArray KeptFile::toValue() const {
    // QJsonObject orders its keys, so one file always gives one value.
    return QJsonDocument(QJsonObject{{QStringLiteral("checksum"), checksum},
                                     {QStringLiteral("file"), name},
                                     {QStringLiteral("size"), size}})
        .toJson(QJsonDocument::Compact);
}

// A missing or mistyped name or checksum becomes an empty string and is refused below. The
// checksum's own form is not tested here; one that does not fit the bytes shows up in
// KeptFiles::read.
std::optional<KeptFile> KeptFile::fromValue(const QByteArray &value) {
    const QJsonDocument document = QJsonDocument::fromJson(value);
    if (!document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    KeptFile file;
    file.name = object.value(QStringLiteral("file")).toString();
    file.checksum = object.value(QStringLiteral("checksum")).toString();
    const QJsonValue size = object.value(QStringLiteral("size"));
    if (!isKeptName(file.name) || file.checksum.isEmpty() || !size.isDouble() || size.toDouble() < 0) {
        return std::nullopt;
    }
    // JSON numbers pass through a double here, which is exact for whole sizes up to 2^53 bytes.
    file.size = qint64(size.toDouble());
    return file;
}

KeptFile KeptFiles::write(const QByteArray &bytes) const {
    KeptFile file;
    // Id128 gives the 32 lower-case hex digits without braces or dashes, the form isKeptName
    // accepts. Another format would make names that read and sweep refuse.
    file.name = QString::fromLatin1(QUuid::createUuid().toByteArray(QUuid::Id128));
    file.checksum = checksumOf(bytes);
    file.size = bytes.size();
    if (!QDir().mkpath(m_folder)) {
        throw StoreError(QStringLiteral("Could not create the folder %1").arg(m_folder));
    }
    QSaveFile out(QDir(m_folder).filePath(file.name));
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        // Taken before cancelWriting, which can replace the error text with its own.
        const QString reason = out.errorString();
        out.cancelWriting();
        throw StoreError(QStringLiteral("Could not write %1 in %2: %3").arg(file.name, m_folder, reason));
    }
    return file;
}

QByteArray KeptFiles::read(const KeptFile &file) const {
    if (!isKeptName(file.name)) {
        throw StoreError(QStringLiteral("\"%1\" is not a kept file's name").arg(file.name));
    }
    QFile in(QDir(m_folder).filePath(file.name));
    if (!in.open(QIODevice::ReadOnly)) {
        throw StoreError(QStringLiteral("Could not read %1 in %2: %3").arg(file.name, m_folder, in.errorString()));
    }
    QByteArray bytes = in.readAll();
    // The size is compared first, so a cut file is refused without summing its bytes.
    if (bytes.size() != file.size || checksumOf(bytes) != file.checksum) {
        throw StoreError(QStringLiteral("The file %1 in %2 is not the one written").arg(file.name, m_folder));
    }
    if (bytes.isNull()) {
        bytes = QByteArray("");
    }
    return bytes;
}

// Both sums wrap around at 2^64, and each fills 16 of the 32 hex digits. For the words 1 and 2 (16
// bytes) sum is 3, and weighted goes 1, 4, then 7 with the empty tail, then 23 with the size. For
// 2 and 1 sum is 3 again, but weighted ends at 24. Stored records hold these results, so a change
// of the method makes existing files fail in read.
QString KeptFiles::checksumOf(QByteArrayView bytes) {
    quint64 sum = 0;
    quint64 weighted = 0; // the sum of the running sums: a word's place counts
    const char *at = bytes.data();
    const qsizetype words = bytes.size() / qsizetype(sizeof(quint64));
    for (qsizetype index = 0; index < words; ++index, at += sizeof(quint64)) {
        quint64 word = 0;
        // Copied rather than read through a cast pointer, as the bytes need not be aligned for a
        // 64-bit word.
        std::memcpy(&word, at, sizeof word);
        sum += word;
        weighted += sum;
    }
    quint64 tail = 0;
    std::memcpy(&tail, at, size_t(bytes.size() % qsizetype(sizeof(quint64))));
    sum += tail;
    weighted += sum;
    weighted += quint64(bytes.size()); // so that zero bytes added at the end count too
    return QString::asprintf("%016llx%016llx", static_cast<unsigned long long>(sum),
                             static_cast<unsigned long long>(weighted));
}

bool KeptFiles::remove(const QString &name) const {
    if (!isKeptName(name)) {
        return false;
    }
    const QString path = QDir(m_folder).filePath(name);
    // A file that is already gone counts as removed; false means a name of another form or a file
    // that could not be deleted.
    return !QFileInfo::exists(path) || QFile::remove(path);
}

void KeptFiles::sweep(const QSet<QString> &named, const QDateTime &changedBefore) const {
    // Its own names, and what QSaveFile leaves of a write it never finished (the name and a suffix).
    QDirIterator files(m_folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    while (files.hasNext()) {
        const QFileInfo info = files.nextFileInfo();
        // A file changed exactly at the limit still counts as young and stays.
        if (named.contains(info.fileName()) || info.lastModified() >= changedBefore) {
            continue;
        }
        // The part before the first dot is tested as well, so 32 hex digits followed by ".Ab12Cd"
        // are removed, while a foreign "notes.txt" stays.
        if (isKeptName(info.fileName()) || isKeptName(info.fileName().section(QLatin1Char('.'), 0, 0))) {
            QFile::remove(info.filePath());
        }
    }
}

} // namespace pellorin::store
