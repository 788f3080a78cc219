#pragma once

#include "model/records/domain/project_action_item.h"

#include <QFrame>
#include <QStringList>

#include <functional>

namespace pellorin::project_records {

class TintedBox;

// A framed row of at most `maxCount` thumbnails (92 x 58, wrapping) of the inline images among
// `photos` that decode, labelled "Photo 1", "Photo 2", ... in that order; a click previews the
// photo under its label. Nothing is shown when there is none.
class ActionPhotoStrip : public QWidget {
    Q_OBJECT

public:
    ActionPhotoStrip(const QStringList &photos, int maxCount, QWidget *parent = nullptr);
    int thumbnailCount() const { return m_shown.size(); }
    QStringList labels() const { return m_labels; }

private:
    QStringList m_shown;
    QStringList m_labels;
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

} // namespace pellorin::project_records
