/*
 * Reads and writes a workspace's team sheet through the remote and keeps a copy of each document
 * in the app settings. Loads ask the backend first and turn to the copies when it throws, times
 * out or has no usable data. Saves run in a fixed order: backend write, local copy, change notice;
 * a throw at one step skips the later ones, so a refused save touches neither the copy nor the
 * readers. Rows, people and hours are turned into text by one set of encoders, for the wire as for
 * the copies.
 */
#include "model/programme/data/team_sheet_storage_shared.h"

#include "async/timeout.h"
#include "core/errors/app_error.h"
#include "core/platform/app_settings.h"
#include "model/programme/data/programme_logging.h"

#include <QCoroFuture>
#include <QFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtConcurrent/QtConcurrentRun>

namespace pellorin {

namespace {

// These names serve both as the columns asked of the remote and as the keys its answer is looked
// up by, so the request and the decoding must share them.
const QString assignmentsColumn = QStringLiteral("assignments_json");
const QString operativesColumn = QStringLiteral("operatives_json");
const QString hoursColumn = QStringLiteral("hours_json");

// The JSON a local copy holds; none when it is missing, blank or unreadable.
std::optional<QJsonDocument> sheetLocalDocument(const QString &key) {
    // A missing key becomes an empty string here, so the blank check below covers both cases.
    const QString text = readAppSetting(key).value_or(QString());
    if (text.trimmed().isEmpty()) {
        return std::nullopt;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        return std::nullopt;
    }
    return document;
}

// A copy that parses but is not an array, such as an object, counts as no copy and gives an empty
// list. The people's reader below works the same way.
QList<TeamSheetAssignment> localSheetAssignments(const QString &workspaceId) {
    const auto document = sheetLocalDocument(TeamSheetStorage::assignmentsKey(workspaceId));
    return document && document->isArray() ? teamSheetAssignmentsFromJson(document->array())
                                           : QList<TeamSheetAssignment>();
}

QList<TeamSheetOperative> localSheetOperatives(const QString &workspaceId) {
    const auto document = sheetLocalDocument(TeamSheetStorage::operativesKey(workspaceId));
    return document && document->isArray() ? teamSheetOperativesFromJson(document->array())
                                           : QList<TeamSheetOperative>();
}

// Hours are one object rather than a list, so the shape check differs from the two readers above,
// and the fallback is a default-built settings value.
TeamSheetHoursSettings localSheetHours(const QString &workspaceId) {
    const auto document = sheetLocalDocument(TeamSheetStorage::hoursKey(workspaceId));
    return document && document->isObject() ? TeamSheetHoursSettings::fromJson(document->object())
                                            : TeamSheetHoursSettings();
}

// The row's documents read from their text, and the texts their local copies take. A missing
// column reads as null: an empty list, the default hours.
struct SheetDecoded {
    TeamSheetWorkspaceState state;
    QString assignmentsText;
    QString operativesText;
    QString hoursText;
};

// Depends only on its argument, which lets the workspace load run it on a worker thread. The texts
// are encoded again from the decoded values instead of reusing the backend's bytes, so a local
// copy holds just what the decoders understood.
SheetDecoded sheetDecoded(const QHash<QString, QByteArray> &row) {
    const QByteArray null = QByteArrayLiteral("null");
    SheetDecoded decoded;
    decoded.state.assignments = teamSheetAssignmentsFromJsonText(row.value(assignmentsColumn, null));
    decoded.state.operatives = teamSheetOperativesFromJsonText(row.value(operativesColumn, null));
    decoded.state.hours = teamSheetHoursFromJsonText(row.value(hoursColumn, null));
    decoded.assignmentsText = teamSheetAssignmentsJsonText(decoded.state.assignments);
    decoded.operativesText = teamSheetOperativesJsonText(decoded.state.operatives);
    decoded.hoursText = teamSheetHoursJsonText(decoded.state.hours);
    return decoded;
}

// Turns encoder output back into JSON values for the remote. Text that is not an array would come
// out as an empty array, so pass only a list encoder's text.
QJsonArray sheetWireList(const QString &text) { return QJsonDocument::fromJson(text.toUtf8()).array(); }

// A list's local copy: its text, or no key at all when the list is empty.
QCoro::Task<> keepSheetListCopy(QString key, QString text, bool empty) {
    if (empty) {
        // A removed key reads back as an empty list, the same result an empty stored list would
        // give.
        co_await removeAppSetting(key);
    } else {
        co_await writeAppSetting(key, text);
    }
}

} // namespace

// The rows' key has the workspace id straight after the version, while the other two put a
// document name between: for workspace w1 the endings are v1.w1, v1.operatives.w1 and v1.hours.w1.
// Changing any of these strings leaves existing copies unread.
QString TeamSheetStorage::assignmentsKey(const QString &workspaceId) {
    return QStringLiteral("pellorin.masterProgramme.teamSheet.v1.") + workspaceId;
}

QString TeamSheetStorage::operativesKey(const QString &workspaceId) {
    return QStringLiteral("pellorin.masterProgramme.teamSheet.v1.operatives.") + workspaceId;
}

QString TeamSheetStorage::hoursKey(const QString &workspaceId) {
    return QStringLiteral("pellorin.masterProgramme.teamSheet.v1.hours.") + workspaceId;
}

// Used by the single-document loads. Its exceptions, including the one for an absent remote,
// surface at the caller's co_await, which therefore has to sit inside the caller's try block.
QCoro::Task<std::optional<QJsonObject>> TeamSheetStorage::readRow(QString workspaceId, QString columns) {
    if (!m_remote) {
        throw AppError(QString::fromLatin1(noBackendMessage));
    }
    co_return co_await async::withTimeout(m_remote->selectState(workspaceId, columns), m_limits.load,
                                          QStringLiteral("Loading the Team Plan took too long."));
}

QCoro::Task<TeamSheetWorkspaceState> TeamSheetStorage::loadTeamSheetWorkspaceState(QString workspaceId) {
    try {
        // Thrown inside the try on purpose: having no remote takes the same path to the local
        // copies as a failed read.
        if (!m_remote) {
            throw AppError(QString::fromLatin1(noBackendMessage));
        }
        const QStringList columns{assignmentsColumn, operativesColumn, hoursColumn};
        const std::optional<QHash<QString, QByteArray>> row =
            co_await async::withTimeout(m_remote->selectStateTexts(workspaceId, columns), m_limits.load,
                                        QStringLiteral("Loading the Team Plan took too long."));
        if (row) {
            // Three years of rows take a while to read, so they are read off the caller's thread.
            QFuture<SheetDecoded> decoding = QtConcurrent::run(sheetDecoded, *row);
            const SheetDecoded decoded = co_await decoding;
            // The three writes come before the return, so a failure in one drops the decoded state
            // and leads to the fallback. That reads the copies as they then stand: if the second
            // write throws, the rows are already the new ones while people and hours are still the
            // earlier ones.
            co_await writeAppSetting(assignmentsKey(workspaceId), decoded.assignmentsText);
            co_await writeAppSetting(operativesKey(workspaceId), decoded.operativesText);
            co_await writeAppSetting(hoursKey(workspaceId), decoded.hoursText);
            co_return decoded.state;
        }
    } catch (const std::exception &error) {
        qCInfo(lcProgramme) << "team sheet read from its local copies:" << failureMessage(error);
    }
    // Reached after an exception and also, without a log line, when the backend answered that
    // there is no row.
    co_return TeamSheetWorkspaceState{localSheetAssignments(workspaceId), localSheetOperatives(workspaceId),
                                      localSheetHours(workspaceId)};
}

QCoro::Task<QList<TeamSheetAssignment>> TeamSheetStorage::loadTeamSheetAssignments(QString workspaceId) {
    try {
        const std::optional<QJsonObject> row = co_await readRow(workspaceId, assignmentsColumn);
        // A null or absent column fails this test and falls through to the local copy. The
        // whole-workspace load differs: there a null column counts as an empty list and replaces
        // the copy.
        if (row && row->value(assignmentsColumn).isArray()) {
            co_return teamSheetAssignmentsFromJson(row->value(assignmentsColumn));
        }
    } catch (const std::exception &error) {
        qCInfo(lcProgramme) << "team sheet rows read from their local copy:" << failureMessage(error);
    }
    co_return localSheetAssignments(workspaceId);
}

QCoro::Task<QList<TeamSheetOperative>> TeamSheetStorage::loadTeamSheetOperatives(QString workspaceId) {
    try {
        const std::optional<QJsonObject> row = co_await readRow(workspaceId, operativesColumn);
        if (row && row->value(operativesColumn).isArray()) {
            co_return teamSheetOperativesFromJson(row->value(operativesColumn));
        }
    } catch (const std::exception &error) {
        qCInfo(lcProgramme) << "team sheet people read from their local copy:" << failureMessage(error);
    }
    co_return localSheetOperatives(workspaceId);
}

// Only the given week's rows travel to the backend, but its answer is the list for all weeks,
// which is why the answer and not the argument becomes the local copy.
QCoro::Task<> TeamSheetStorage::saveTeamSheetWeek(QList<TeamSheetAssignment> assignments, QDate weekStart,
                                                  QString workspaceId) {
    if (!m_remote) {
        throw AppError(QString::fromLatin1(noBackendMessage));
    }
    const QJsonArray given = sheetWireList(teamSheetAssignmentsJsonText(assignments));
    const QJsonValue stored =
        co_await async::withTimeout(m_remote->saveWeek(workspaceId, teamSheetWeekKey(weekStart), given), m_limits.save,
                                    QStringLiteral("Saving the Team Plan took too long."));
    // The week is stored by now, so readers are still told. The copy keeps its earlier content
    // because the argument covers one week and could not replace the whole list.
    if (!stored.isArray()) {
        qCWarning(lcProgramme) << "team sheet week saved; the answer held no list, the local copy waits for a load";
        m_changes.notifyChanged();
        co_return;
    }
    const QList<TeamSheetAssignment> all = teamSheetAssignmentsFromJson(stored);
    co_await keepSheetListCopy(assignmentsKey(workspaceId), teamSheetAssignmentsJsonText(all), all.isEmpty());
    m_changes.notifyChanged();
}

QCoro::Task<> TeamSheetStorage::saveTeamSheetOperatives(QList<TeamSheetOperative> operatives, QString workspaceId) {
    // One text feeds both the backend write and the local copy, so the two cannot differ.
    const QString text = teamSheetOperativesJsonText(operatives);
    co_await saveWorkspaceTeamSheetField(workspaceId, operativesColumn, sheetWireList(text));
    co_await keepSheetListCopy(operativesKey(workspaceId), text, operatives.isEmpty());
    m_changes.notifyChanged();
}

// Hours have no empty form, so their copy is always written and its key never removed here.
QCoro::Task<> TeamSheetStorage::saveTeamSheetHoursSettings(TeamSheetHoursSettings hours, QString workspaceId) {
    const QString text = teamSheetHoursJsonText(hours);
    co_await saveWorkspaceTeamSheetField(workspaceId, hoursColumn, QJsonDocument::fromJson(text.toUtf8()).object());
    co_await writeAppSetting(hoursKey(workspaceId), text);
    m_changes.notifyChanged();
}

// The common path of the people and hours saves, which replace a whole column. The rows do not
// come this way: they are saved week by week through the remote's own procedure.
QCoro::Task<> TeamSheetStorage::saveWorkspaceTeamSheetField(QString workspaceId, QString column, QJsonValue value) {
    if (!m_remote) {
        throw AppError(QString::fromLatin1(noBackendMessage));
    }
    co_await async::withTimeout(m_remote->upsertColumn(workspaceId, column, value), m_limits.save,
                                QStringLiteral("Saving the Team Plan took too long."));
}

std::unique_ptr<TeamSheetChangesFeed>
TeamSheetStorage::watchTeamSheetState(QString workspaceId, std::function<void()> onChange,
                                      std::function<void(const QString &)> onError) {
    // Without a remote, the error callback runs before this function returns and the result is
    // null. A caller must therefore pass a callable onError, be ready for it before holding a
    // feed, and check the pointer.
    if (!m_remote) {
        onError(QString::fromLatin1(noBackendMessage));
        return nullptr;
    }
    return m_remote->watch(workspaceId, std::move(onChange), std::move(onError));
}

} // namespace pellorin
