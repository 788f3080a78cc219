#pragma once

// Tests that read as "the text in lower case is ..." without building the lower-case copy. For
// ASCII text a case-insensitive comparison gives the same answer; any other text is lowered as
// QString::toLower does, because Unicode lower-casing and case-insensitive comparison differ on a
// few letters (the long s, the Kelvin sign, the dotted capital I).

#include <QLatin1StringView>
#include <QString>
#include <QStringView>

namespace pellorin {

// `text.toLower() == lowered`, for a lower-case ASCII `lowered`.
inline bool loweredEquals(QStringView text, QLatin1StringView lowered) {
    if (QtPrivate::isAscii(text)) {
        return text.size() == lowered.size() && text.compare(lowered, Qt::CaseInsensitive) == 0;
    }
    return text.toString().toLower() == lowered;
}

// `text.trimmed().toLower() == lowered`, for a lower-case ASCII `lowered`.
inline bool trimmedLoweredEquals(QStringView text, QLatin1StringView lowered) {
    return loweredEquals(text.trimmed(), lowered);
}

} // namespace pellorin
