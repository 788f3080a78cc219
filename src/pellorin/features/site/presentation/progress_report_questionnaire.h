#pragma once

#include "features/reports/domain/progress_report_pack.h"
#include "features/reports/domain/progress_report_sheet_rules.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLineEdit;
class QPlainTextEdit;

namespace pellorin {
class PellorinButton;
} // namespace pellorin

namespace pellorin::site {

// How the questionnaire picks a date and tells the time; the app's unless a
// test sets others.
struct QuestionnaireServices {
    std::function<QCoro::Task<std::optional<QDate>>(QWidget *context, QDate initial, QDate first, QDate last)> pickDate;
    std::function<QDateTime()> now;

    static QuestionnaireServices standard();
};

// The site app's progress report questions: a site manager checks the details,
// picks the period and contents of a pack already gathered and asks for the
// preview. Saves nothing; `confirmed` carries the edited copy of the pack.
class MobileProgressReportQuestionnaire : public QWidget {
    Q_OBJECT

public:
    MobileProgressReportQuestionnaire(reports::ProgressReportPack pack, QuestionnaireServices services = {},
                                      QWidget *parent = nullptr);

    reports::progress_report_sheet_rules::QuestionnaireAnswers answers() const;
    bool referenceEdited() const { return m_referenceEdited; }
    QCoro::Task<> pickDate(bool from);
    void toggle(const QString &chip);
    // Refuses an end before the start with a message; otherwise emits
    // `confirmed`.
    void confirm();

    QLineEdit *field(const QString &label) const;
    QPlainTextEdit *area(const QString &label) const;
    PellorinButton *chip(const QString &label) const;
    PellorinButton *fromButton() const { return m_from; }
    PellorinButton *toButton() const { return m_to; }
    PellorinButton *confirmButton() const { return m_confirm; }

Q_SIGNALS:
    void confirmed(pellorin::reports::ProgressReportPack pack);

private:
    void showPeriod();

    reports::ProgressReportPack m_pack;
    QuestionnaireServices m_services;
    reports::progress_report_sheet_rules::QuestionnaireAnswers
        m_answers; // the period and flags; the texts live in the fields
    bool m_referenceEdited = false;
    bool m_settingReference = false;
    QList<QPair<QString, QLineEdit *>> m_fields;
    QList<QPair<QString, QPlainTextEdit *>> m_areas;
    QList<QPair<QString, PellorinButton *>> m_chips;
    PellorinButton *m_from = nullptr;
    PellorinButton *m_to = nullptr;
    PellorinButton *m_confirm = nullptr;
};

// Opens the questionnaire in the site app's bottom sheet; the edited pack, or none when dismissed.
QCoro::Task<std::optional<reports::ProgressReportPack>>
showMobileProgressReportQuestionnaire(QWidget *parent, reports::ProgressReportPack pack,
                                      std::optional<QuestionnaireServices> services = {});

} // namespace pellorin::site
