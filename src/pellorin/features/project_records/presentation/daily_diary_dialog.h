#pragma once

#include "model/records/domain/daily_diary.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QFrame>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPlainTextEdit;

namespace pellorin {
class DialogFrame;
class PellorinButton;
} // namespace pellorin

namespace pellorin::project_records {

// The register's date picker: the app's picker limited to 1 January 2020 .. 1 January 2045.
QCoro::Task<std::optional<QDate>> pickRecordDate(QWidget *context, QDate initialDate);

// The dialog that edits one daily site diary entry: the report name (read only), the diary date,
// the nine prompts and the entry's photos, to which more can be added (none removed).
class DailyDiaryDialog : public QWidget {
    Q_OBJECT

public:
    struct Pickers {
        std::function<QCoro::Task<std::optional<QDate>>(QWidget *, QDate)> date = pickRecordDate;
        std::function<QCoro::Task<QStringList>(QWidget *)> photos;
    };

    DailyDiaryDialog(records::DailyDiaryDraft draft, Pickers pickers, QWidget *parent = nullptr);

    // The draft with what the user typed and chose.
    records::DailyDiaryDraft draft() const;
    QPlainTextEdit *answerField(int index) const { return m_fields.value(index); }
    QString diaryDateText() const;
    QString photoButtonText() const;
    QCoro::Task<> chooseDate();
    QCoro::Task<> addPhotos();

private:
    void refresh();

    records::DailyDiaryDraft m_draft;
    Pickers m_pickers;
    QList<QPlainTextEdit *> m_fields;
    QLabel *m_dateLabel = nullptr;
    PellorinButton *m_photoButton = nullptr;
};

// Opens the dialog over `context`; the edited draft when "Save entry" was chosen, none otherwise.
QCoro::Task<std::optional<records::DailyDiaryDraft>> showDailyDiaryEntryDialog(QWidget *context,
                                                                               records::DailyDiaryDraft draft);

} // namespace pellorin::project_records

namespace pellorin::project_records {

// A diary entry in the register list: its reference badge, the nine questions with their answers
// ("Nothing recorded" for a blank one), its photos, and edit and delete buttons.
class DailyDiaryDesktopCard : public QFrame {
    Q_OBJECT

public:
    DailyDiaryDesktopCard(const ProjectActionItem &record, std::function<void(const ProjectActionItem &)> onEdit,
                          std::function<void(const ProjectActionItem &)> onDelete, QWidget *parent = nullptr);
    // The answer shown for each question, in question order.
    QStringList shownAnswers() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<QLabel *> m_answers;
};

} // namespace pellorin::project_records
