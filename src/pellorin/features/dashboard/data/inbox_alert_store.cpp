/*
 * Keeps the keys of reviewed client submissions in the app settings, one JSON list per cleaned
 * scope, and caches the inbox alerts worked out with them. Reads go through reviewedText, which
 * picks the stored text, and keysOfText, which parses it; marking a submission reads that set,
 * adds one key and writes the whole list back. The memo keeps the raw text among its inputs, so a
 * newly marked key changes the comparison and the alerts are rebuilt without an explicit reset.
 */
#include "features/dashboard/data/inbox_alert_store.h"
#include <QCoreApplication>
#include "features/dashboard/data/dashboard_logging.h"
#include "async/detach.h"

#include "core/platform/app_settings.h"
#include "core/values/json_value_text.h"
#include "core/values/tolerant_json.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace pellorin::dashboard {

namespace {

const QLatin1String reviewedSubmissionsPrefix("pellorin.dashboard.reviewed_client_submissions.v1.");
// The name the scoped lists had before the key carried a version (the scope followed a dot), and the
// unscoped list of older versions still.
const QLatin1String formerReviewedSubmissionsKey("pellorin.dashboard.reviewed_client_submissions");

// Plain code ranges instead of Qt's letter test, which would also accept accented and non-Latin
// letters and so give other storage keys.
bool isScopeCharacter(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') || c == QLatin1Char('_') ||
           c == QLatin1Char('-');
}

// " Acme & Co " becomes "Acme_Co": the blank, "&" and blank form one run. An underscore in the
// input is an allowed character and ends a run, so "a _b" gives "a__b". The result is part of a
// stored key, so a change to this rule would leave existing lists under names that are no longer
// read.
QString cleanedScope(const QString &scope) {
    QString cleaned;
    bool inRun = false;
    for (const auto chars = scope.trimmed(); const QChar c : chars) {
        if (isScopeCharacter(c)) {
            cleaned.append(c);
            inRun = false;
        } else if (!inRun) {
            cleaned.append(QLatin1Char('_'));
            inRun = true;
        }
    }
    return cleaned;
}

// The stored text the reviewed keys are read from: the scope's, else the unscoped one.
std::optional<QString> reviewedText(const QString &scope) {
    const QString cleaned = cleanedScope(scope);
    // Any stored scoped text ends the search here, even an empty list, so the unscoped keys cannot
    // reappear in a scope that has its own list.
    if (auto scoped = readMovedAppSetting(reviewedSubmissionsPrefix + cleaned,
                                          formerReviewedSubmissionsKey + QLatin1Char('.') + cleaned)) {
        return scoped;
    }
    // Read without being moved, since several scopes may still depend on it. The first mark in
    // such a scope writes these keys, plus the new one, to the scoped list.
    return readAppSetting(formerReviewedSubmissionsKey);
}

QSet<QString> keysOfText(const std::optional<QString> &text) {
    QSet<QString> keys;
    if (!text) {
        return keys;
    }
    const std::optional<QJsonArray> list = parseJsonArray(*text);
    if (!list) {
        return keys;
    }
    for (const QJsonValue &value : *list) {
        keys.insert(jsonScalarText(value));
    }
    return keys;
}

// Constant-time test for the same shared storage, without comparing elements. QList copies share
// one buffer until one of them is changed, and the change then detaches to another buffer. Equal
// contents in separate buffers count as different, which costs a recomputation but never gives a
// stale result.
template<typename T>
bool sameList(const QList<T> &a, const QList<T> &b) {
    return a.size() == b.size() && a.constData() == b.constData();
}

} // namespace

QString reviewedSubmissionStorageKey(const QString &scope) { return reviewedSubmissionsPrefix + cleanedScope(scope); }

QSet<QString> reviewedClientSubmissionKeys(const QString &scope) { return keysOfText(reviewedText(scope)); }

void markClientSubmissionReviewed(const QString &scope, const QString &key) {
    QSet<QString> keys = reviewedClientSubmissionKeys(scope);
    keys.insert(key);
    // QSet has no fixed order; sorting makes the same keys always give the same text, which the
    // memo compares.
    QStringList sorted(keys.begin(), keys.end());
    std::sort(sorted.begin(), sorted.end());
    const QString text =
        QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(sorted)).toJson(QJsonDocument::Compact));
    async::detach(writeAppSetting(reviewedSubmissionStorageKey(scope), text), QCoreApplication::instance(),
                  lcDashboard); // in memory at once; not waited for
}

void moveReviewedKeys(const QString &formerScope, const QString &scope) {
    const QString key = reviewedSubmissionStorageKey(scope);
    const QString formerKey = reviewedSubmissionStorageKey(formerScope);
    // Two scopes can clean to the same key, and then there is nothing to move. The text returned
    // below is ignored, as the call is made for the move alone.
    if (key != formerKey) {
        readMovedAppSetting(key, formerKey);
    }
}

bool DashboardInboxAlertsMemo::sameInputs(const Inputs &kept,
                                          const std::optional<CommercialPortfolioSummary> &commercial,
                                          const std::optional<DashboardFeatureSummary> &features,
                                          const QList<Project> &projects, const QString &scope,
                                          const std::optional<QString> &reviewedText, qint64 minute) {
    // Matching presence is settled here, so the dereferences of the kept summaries below are
    // reached only when both sides hold a value.
    if (kept.minute != minute || kept.scope != scope || kept.reviewedText != reviewedText ||
        !sameList(kept.projects, projects) || kept.commercial.has_value() != commercial.has_value() ||
        kept.features.has_value() != features.has_value()) {
        return false;
    }
    if (commercial && !sameList(kept.commercial->summaries, commercial->summaries)) {
        return false;
    }
    return !features || sameList(kept.features->rows(), features->rows());
}

// The returned reference points at the memo's own list, whose contents are replaced by the next
// call that recomputes.
const QList<DashboardInboxAlert> &
DashboardInboxAlertsMemo::alerts(const std::optional<CommercialPortfolioSummary> &commercialSummary,
                                 const std::optional<DashboardFeatureSummary> &featureSummary,
                                 const QList<Project> &projects, const QString &scope, const QDateTime &now) {
    // Read on every call, also when the cached alerts are returned, because a changed text is how
    // a new mark is noticed.
    const std::optional<QString> reviewed = reviewedText(scope);
    // Whole minutes by integer division: seconds 60 to 119 give 1, and 120 gives 2 and forces a
    // rebuild.
    const qint64 minute = now.toSecsSinceEpoch() / 60;
    if (m_inputs && sameInputs(*m_inputs, commercialSummary, featureSummary, projects, scope, reviewed, minute)) {
        return m_alerts;
    }
    m_alerts = inboxAlerts(commercialSummary, featureSummary, projects, keysOfText(reviewed), now);
    m_inputs = Inputs{commercialSummary, featureSummary, projects, scope, reviewed, minute};
    ++m_computations;
    return m_alerts;
}

} // namespace pellorin::dashboard
