#pragma once

#include "features/health/domain/checklist_templates.h"
#include "state/async_value.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QCheckBox;
class QDialog;
class QHBoxLayout;

namespace pellorin {
class PellorinButton;
} // namespace pellorin

namespace pellorin::health {

// Opens `dialog` without blocking and answers its result code (Rejected when it is destroyed first).
QCoro::Task<int> openAndAwaitDialog(QDialog *dialog);

// Keeps tick boxes (entry index to box) and a selection in step for the life of `dialog`: ticking
// appends the entry, unticking removes it, "Select all" appends every entry not chosen yet and "Clear
// selection" empties it; `changed` runs after every change and once at once.
void bindEntrySelection(QDialog *dialog, std::shared_ptr<EntrySelection> selection, QHash<int, QCheckBox *> boxes,
                        int count, QAbstractButton *selectAll, QAbstractButton *clear, std::function<void()> changed);

// The "choose items" dialog of a company template: every entry starts chosen, in template order.
// Answers the chosen entries in the order they were chosen, or none when cancelled.
QCoro::Task<std::optional<QList<QJsonObject>>>
showApplyCompanyTemplateDialog(QWidget *parent, QList<QJsonObject> entries, bool replacesResponse);
// Asks before saving `count` items as the company template; true when confirmed.
QCoro::Task<bool> showSaveCompanyTemplateDialog(QWidget *parent, int count, bool replacing);

// A strip a sheet places above itself: it saves the sheet's items as the company's template for the
// sheet and applies the company template to the sheet by handing the chosen items to the sheet. The
// sheet decides what an item holds; the strip stores and returns lists of items.
class CompanyChecklistTemplates : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::optional<QString> workspaceId;
        QString sheetKey;
        // Adds the chosen template items to the sheet; fails when they could not all be added.
        std::function<QCoro::Task<>(QList<QJsonObject>)> onApply;
        // The sheet replaces the questions of an unsaved response instead of adding items.
        bool replacesResponse = false;
    };

    explicit CompanyChecklistTemplates(Options options, QWidget *parent = nullptr);

    // The sheet's current items, as they would be saved.
    void setEntries(QList<QJsonObject> entries);
    bool busy() const { return m_busy; }

private:
    void follow();
    void rebuild();
    QCoro::Task<> apply();
    QCoro::Task<> save();
    void setBusy(bool busy);

    Options m_options;
    QList<QJsonObject> m_entries;
    state::AsyncValue<std::optional<CompanyChecklistTemplate>> m_template;
    bool m_canManage = false;
    bool m_busy = false;
    QHBoxLayout *m_row = nullptr;
    PellorinButton *m_save = nullptr;
    PellorinButton *m_apply = nullptr;
    PellorinButton *m_retry = nullptr;
};

// Hands the sheet's current items to `strip` when it is a CompanyChecklistTemplates (for ports that
// hand the strip about as a plain widget); anything else is left alone.
void setCompanyChecklistEntries(QWidget *strip, QList<QJsonObject> entries);

} // namespace pellorin::health
