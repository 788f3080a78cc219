/*
 * Decodes photos embedded as base64 data URIs and remembers each result, failures included, so
 * that a repeated entry is not decoded again.
 */
#include "features/reports/domain/progress_report_photo_memo.h"

namespace pellorin::reports {

std::optional<QByteArray> progressReportEmbeddedPhotoBytes(const QString &entry) {
    if (!entry.startsWith(QStringLiteral("data:"))) {
        return std::nullopt;
    }
    const qsizetype comma = entry.indexOf(QLatin1Char(','));
    if (comma < 0 || !entry.left(comma).contains(QStringLiteral(";base64"))) {
        return std::nullopt;
    }
    // Aborting on errors makes a damaged payload yield none; the default mode would skip bad
    // characters and return corrupt bytes.
    const auto decoded =
        QByteArray::fromBase64Encoding(entry.mid(comma + 1).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        return std::nullopt;
    }
    return *decoded;
}

std::optional<QByteArray> ProgressReportPhotoMemo::bytesOf(const QString &entry) {
    if (!entry.startsWith(QStringLiteral("data:"))) {
        return std::nullopt;
    }
    // Looks up by the address of the string's characters, which avoids hashing a long text; equal
    // text in another buffer is decoded anew.
    const auto found = m_known.constFind(entry.constData());
    if (found != m_known.constEnd() && found->entry.size() == entry.size()) {
        return found->bytes;
    }
    ++m_reads;
    const std::optional<QByteArray> bytes = progressReportEmbeddedPhotoBytes(entry);
    m_known.insert(entry.constData(), Known{entry, bytes});
    return bytes;
}

} // namespace pellorin::reports
