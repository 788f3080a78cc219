#pragma once

#include "features/records/domain/project_action_item.h"

#include <QFrame>
#include <QStringList>

#include <functional>

namespace pellorin {

class TintedBox;

// A strip of at most `maxCount` thumbnails of the inline images among `photos` (those that decode),
// each opening the photos in the gallery; nothing is shown when there is none.
class ActionPhotoStrip : public QWidget {
    Q_OBJECT

public:
    ActionPhotoStrip(const QStringList &photos, int maxCount, QWidget *parent = nullptr);
    int thumbnailCount() const { return m_shown.size(); }

private:
    QStringList m_shown;
};

// The commands a record row hands back to the register page.
struct RecordRowCommands {
    std::function<void(const ProjectActionItem &)> edit;
    std::function<void(const ProjectActionItem &)> remove;
    std::function<void(const ProjectActionItem &, const QString &)> changeStatus;
};

// One ordinary record in the register: reference badge; category, title, details, client response
// journal and owner, risk, RAG and client items; evidence photos; due date with lateness, status
// selector, delay and cost figures, and the edit and delete commands. The card is tinted red when
// the record is overdue and amber when it is due within 7 days (weather records never are).
class ActionRowCard : public QFrame {
    Q_OBJECT

public:
    ActionRowCard(const ProjectActionItem &record, const QString &dateFormat, RecordRowCommands commands,
                  QWidget *parent = nullptr);
    // The colour the card is tinted with; invalid when it has the ordinary surface.
    QColor lateness() const { return m_lateness; }
    const ProjectActionItem &record() const { return m_record; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ProjectActionItem m_record;
    QColor m_lateness;
};

} // namespace pellorin
