#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

namespace pellorin::reports {

// The bytes of the embedded photos ("data:" entries whose head says base64) of one set of report
// inputs, read from their base64 once. A sheet that builds its pack again on every change of a
// chip or the period keeps one for as long as its inputs stand, so the photos' text is not decoded
// again each time. An entry is known by its text's own storage (the inputs' strings are shared,
// never copied, from one build to the next), which the memo holds on to, so no other text can
// take its place; an equal text in other storage is read once more, never mistaken.
class ProgressReportPhotoMemo {
public:
    // The entry's bytes, or none for a storage path, a link or base64 that does not decode.
    std::optional<QByteArray> bytesOf(const QString &entry);
    // How many entries were read from their base64.
    int reads() const { return m_reads; }

private:
    struct Known {
        QString entry; // keeps the text's storage alive, so its address names no other text
        std::optional<QByteArray> bytes;
    };
    QHash<const QChar *, Known> m_known;
    int m_reads = 0;
};

// The bytes of one embedded photo entry, read now.
std::optional<QByteArray> progressReportEmbeddedPhotoBytes(const QString &entry);

} // namespace pellorin::reports
