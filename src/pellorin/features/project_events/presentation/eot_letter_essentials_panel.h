#pragma once

#include "features/project_events/domain/delay_eot_state.h"

#include <QDate>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace pellorin {
class PellorinButton;
} // namespace pellorin

namespace pellorin::project_events {

class DelayDateField;

// The body of the formal submission editor: every field of one submission and its uploaded PDFs. It
// keeps no value of its own: each change goes to `update` (one key of the working copy), and the
// editor hands the changed copy back through setEvent.
//
// What the user types survives every update: a text or number field takes its text from the event
// only when it is made, and it is made once per event and field (its object name is the event's id
// and the field's suffix). The two optional sections start collapsed and make their fields afresh
// from the event each time they are opened.
class EotLetterEssentialsPanel : public QWidget {
    Q_OBJECT

public:
    enum class Section { assessment, supporting };

    struct Input {
        DelayEotEvent event;
        std::optional<QDate> projectProposedHandover;
        std::optional<QDate> projectForecastHandover;
        QString dateFormat = QStringLiteral("dd MMM yyyy");
        bool uploading = false;
        std::function<void(std::function<void(DelayEotEvent &)> change)> update;
        std::function<void()> upload;
        std::function<void(ProjectEventAttachment attachment)> remove;
        std::function<QDate()> today = [] { return QDate::currentDate(); };
    };

    explicit EotLetterEssentialsPanel(Input input, QWidget *parent = nullptr);

    // The working copy changed (or the upload began or ended): the parts that show it follow.
    void setEvent(const DelayEotEvent &event, bool uploading);
    bool isSectionOpen(Section section) const;
    void setSectionOpen(Section section, bool open);
    PellorinButton *uploadButton() const { return m_upload; }

private:
    QWidget *mainRows();
    QWidget *claimedRow();
    QWidget *section(Section section, const QString &title, const QString &explanation);
    void fillSection(Section section);
    QWidget *assessmentFields();
    QWidget *supportingFields();
    QWidget *correspondenceBox();
    void refreshDates();
    void refreshCorrespondence();
    QWidget *textField(const QString &suffix, const QString &label, const QString &initial,
                       void (*assign)(DelayEotEvent &, const QString &), std::optional<QString> help,
                       std::optional<QString> hint, int maxLines);
    QWidget *dayField(const QString &suffix, const QString &label, qint64 initial,
                      void (*assign)(DelayEotEvent &, qint64), const QString &hint);
    QWidget *amountField(const QString &suffix, const QString &label, double initial,
                         void (*assign)(DelayEotEvent &, double), const QString &hint);
    DelayDateField *dateField(const QString &label, const std::optional<QDate> &date,
                              void (*assign)(DelayEotEvent &, const QDate &), bool alert);
    void placeDate(QWidget *slot, DelayDateField *field);

    Input m_input;
    QPointer<QWidget> m_responseDueSlot;
    QPointer<QWidget> m_assessmentBody;
    QPointer<QWidget> m_supportingBody;
    QPointer<QWidget> m_assessmentHost;
    QPointer<QWidget> m_supportingHost;
    QPointer<QWidget> m_contractSlot;
    QPointer<QWidget> m_forecastSlot;
    QPointer<QWidget> m_revisedSlot;
    QPointer<QLabel> m_assessedLabel;
    QPointer<QLabel> m_agreedLabel;
    PellorinButton *m_upload = nullptr;
    QLabel *m_uploadingNote = nullptr;
    QWidget *m_uploadSpinner = nullptr;
    QVBoxLayout *m_attachments = nullptr;
};

} // namespace pellorin::project_events
