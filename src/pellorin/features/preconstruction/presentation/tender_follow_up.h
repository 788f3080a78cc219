#pragma once

#include "features/preconstruction/presentation/lead_action_dialog.h"
#include "model/preconstruction/domain/tender_records.h"
#include "shared/kit/dialog_frame.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace pellorin::preconstruction {

// What the submitted tender actions reach outside the row; `standard` binds the preconstruction
// repository, the tender list's reload and the app's date picker.
struct TenderFollowUpServices {
    std::function<QCoro::Task<>(QString tenderId, QJsonObject fields, QString eventType, QString summary)> updateTender;
    std::function<QCoro::Task<QList<PreconstructionTenderEvent>>(QString tenderId)> listEvents;
    FollowUpDatePicker pickDate;
    std::function<QDateTime()> now;

    static TenderFollowUpServices standard(QWidget *context);
};

// "Update submitted tender": the status update with the return date and time, the contact date,
// the next follow-up and the likelihood of securing, all read as typed when it closes.
class TenderFollowUpDialog : public DialogFrame {
    Q_OBJECT

public:
    TenderFollowUpDialog(QWidget *parent, const PreconstructionTenderSummary &tender, FollowUpDatePicker picker,
                         QDateTime now);

    bool saved() const { return m_saved; }
    QString statusText() const;
    QString likelihoodText() const;
    QString timeText() const;
    QDateTime returnMoment() const { return m_return; }
    QDateTime contacted() const { return m_contacted; }
    std::optional<QDateTime> nextFollowUp() const { return m_next; }

    QCoro::Task<> pickReturnDate();
    QCoro::Task<> pickContacted();
    QCoro::Task<> pickNextFollowUp();

    QPlainTextEdit *statusEdit() const { return m_status; }
    QLineEdit *likelihoodEdit() const { return m_likelihood; }
    QLineEdit *timeEdit() const { return m_time; }
    PellorinButton *returnButton() const { return m_returnButton; }
    PellorinButton *contactedButton() const { return m_contactedButton; }
    PellorinButton *nextButton() const { return m_nextButton; }
    PellorinButton *saveButton() const { return m_save; }

private:
    void refresh();
    QCoro::Task<std::optional<QDate>> pick(QDate initial, QDate first, QDate last);

    FollowUpDatePicker m_picker;
    QDateTime m_now;
    QDateTime m_return;
    QDateTime m_contacted;
    std::optional<QDateTime> m_next;
    bool m_saved = false;
    QPlainTextEdit *m_status;
    QLineEdit *m_likelihood;
    QLineEdit *m_time;
    PellorinButton *m_returnButton;
    PellorinButton *m_contactedButton;
    PellorinButton *m_nextButton;
    PellorinButton *m_save;
};

// "Update status / return" of a submitted tender row: the dialog, then the checked values written
// with a journal event. Refusals and failures end in one message on the row's window.
QCoro::Task<> updateTenderFollowUp(QWidget *row, PreconstructionTenderSummary tender,
                                   std::optional<TenderFollowUpServices> services = std::nullopt);
// "View journal": the tender's follow-up events, newest first, in a dialog.
QCoro::Task<> viewTenderJournal(QWidget *row, PreconstructionTenderSummary tender,
                                std::optional<TenderFollowUpServices> services = std::nullopt);

} // namespace pellorin::preconstruction
