#pragma once

// Driving the pipeline page as a user does, shared by its tests: finding its dialogs, pressing
// buttons, its lead rows and their menus, the message it shows, and a date picker that answers a set
// day.

#include "features/preconstruction/presentation/intelligence_page.h"
#include "features/preconstruction/presentation/lead_dialogs.h"
#include "features/preconstruction/presentation/pipeline_views.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialog_frame.h"
#include "shared/kit/transient_message.h"

#include "condition_wait.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <utility>

namespace pellorin::intelligence_testing {

using namespace pellorin::preconstruction;

template<typename T = DialogFrame>
T *shownDialog(const QString &name) {
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<T *>(widget); dialog && dialog->isVisible() && dialog->objectName() == name)
            return dialog;
    }
    return nullptr;
}

template<typename T = DialogFrame>
T *awaitDialog(const QString &name) {
    T *found = nullptr;
    if (!testing::waitFor([&] { return (found = shownDialog<T>(name)) != nullptr; },
                          QStringLiteral("the dialog %1 to show").arg(name), 3000)) {
        return nullptr;
    }
    return found;
}

template<typename T = PellorinButton>
T *child(QWidget *root, const QString &name) {
    return root ? root->findChild<T *>(name) : nullptr;
}

inline void press(QWidget *root, const QString &name) {
    auto *button = child<QAbstractButton>(root, name);
    QVERIFY2(button, qPrintable(name));
    button->click();
}

inline QString shownMessage(QWidget *page) {
    TransientMessage *shown = TransientMessage::current(page);
    return shown ? shown->text() : QString();
}

// The lead's row once it is laid out: a click on a row not yet given its size lands outside it.
// Found again on each look, as a register redrawn meanwhile replaces its rows.
inline preconstruction::LeadRow *rowOf(preconstruction::IntelligencePage *page, const QString &leadId) {
    preconstruction::LeadRow *row = nullptr;
    if (!testing::waitFor(
            [&] {
                page->leadRegister()->rows()->buildAll();
                row = page->leadRegister()->findChild<preconstruction::LeadRow *>(QStringLiteral("leadRow:") + leadId);
                return row && row->isVisible() && row->width() > 10 && row->height() > 10;
            },
            QStringLiteral("the row of lead %1 to be laid out").arg(leadId), 3000)) {
        return nullptr;
    }
    return row;
}

inline void chooseFromMenu(preconstruction::LeadRow *row, const QString &text) {
    QVERIFY(row);
    for (QAction *action : row->menu()->actions()) {
        if (action->text() == text) {
            action->trigger();
            return;
        }
    }
    QFAIL(qPrintable("no menu action " + text));
}

// A picker that records its range and answers a set day.
struct FakePicker {
    QList<QList<QDate>> calls; // initial, first, last
    std::optional<QDate> answer;
    preconstruction::LeadDatePicker picker() {
        return [this](QWidget *, QDate initial, QDate first, QDate last) -> QCoro::Task<std::optional<QDate>> {
            calls << QList<QDate>{initial, first, last};
            co_return std::as_const(answer);
        };
    }
};

} // namespace pellorin::intelligence_testing
