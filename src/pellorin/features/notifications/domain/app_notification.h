#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace pellorin::notifications {

// One in-app notification of the signed-in user (a row of user_notifications).
struct AppNotification {
    QString id;
    QString title;
    QString body;
    QString kind = QStringLiteral("team_plan"); // "filing_deadline" marks a filing deadline
    std::optional<QDate> weekStart;
    QDateTime createdAt;
    bool read = false;

    bool isFilingDeadline() const { return kind == QLatin1String("filing_deadline"); }

    // Throws RowTypeError for a row without its id, title, body or a readable "created_at".
    static AppNotification fromJson(const QJsonObject &row);
};

} // namespace pellorin::notifications
