/*
 * Makes random, name-based and clock-based ids; the clock-based ones share one process-wide atomic
 * holding the last stamp given out.
 */
#include "core/values/ids.h"

#include <QUuid>

#include <atomic>
#include <chrono>

namespace pellorin {

namespace {

const QUuid &urlNamespace() {
    // This is the standard URL namespace; another value would change every id that uuidV5Url
    // derives.
    static const QUuid ns(QStringLiteral("6ba7b811-9dad-11d1-80b4-00c04fd430c8"));
    return ns;
}

} // namespace

QString newUuidV4() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

QString uuidV5Url(const QString &name) {
    return QUuid::createUuidV5(urlNamespace(), name).toString(QUuid::WithoutBraces);
}

qint64 uniqueMicrosecondStamp() {
    static std::atomic<qint64> last{0};
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const qint64 now = std::chrono::duration_cast<std::chrono::microseconds>(since).count();
    qint64 previous = last.load();
    qint64 next = 0;
    do {
        // If the clock stands still or steps back, the stamp continues from the last one: 500
        // again gives 501. A failed exchange reloads `previous`, so `next` is worked out afresh.
        next = now > previous ? now : previous + 1;
    } while (!last.compare_exchange_weak(previous, next));
    return next;
}

QString newRecordId(const QString &prefix) { return prefix + u'-' + QString::number(uniqueMicrosecondStamp()); }

} // namespace pellorin
