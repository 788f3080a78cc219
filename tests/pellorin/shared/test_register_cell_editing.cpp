// The register kit's editing cells over a small model in a shown register: the live text cell
// writes each keystroke and keeps the caret while the model follows, Escape puts back the opening
// value; the choice cell opens on the value and writes only a choice; the cards cell places its
// buttons under its text and its cards under them; a disabled button is never pressed.

#include "shared/register/register_actions_delegate.h"
#include "shared/register/register_cards_delegate.h"
#include "shared/register/register_choice_delegate.h"
#include "shared/register/register_live_text_delegate.h"
#include "shared/register/register_roles.h"
#include "shared/register/register_view.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include "test_registry.h"

using namespace pellorin;

namespace {

// A model that counts the writes it is given.
class RceModel : public QStandardItemModel {
public:
    using QStandardItemModel::QStandardItemModel;
    QStringList written;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override {
        if (role == Qt::EditRole) {
            written << value.toString();
        }
        return QStandardItemModel::setData(index, value, role);
    }
};

RegisterTextDelegate::Look rceLook() {
    RegisterTextDelegate::Look look;
    look.ink = Qt::black;
    look.focusRing = Qt::blue;
    look.padding = QMargins(4, 6, 4, 6);
    return look;
}

// One row: a live text cell, a choice cell and a cards cell with a button, in a shown register.
struct RceRegister {
    RceModel model{1, 3};
    RegisterView view;
    RegisterCardsDelegate *cards = nullptr;

    RceRegister() {
        model.setItem(0, 0, new QStandardItem(QStringLiteral("Hello world")));
        model.setItem(0, 1, new QStandardItem(QStringLiteral("Approved by client")));
        auto *note = new QStandardItem(QStringLiteral("Note"));
        note->setData(QVariantList{QVariantMap{{"name", "Reply"}, {"text", "Add reply"}}}, registerrole::actions);
        note->setData(QVariantList{QStringList{"Client", "Comment: fine"}, QStringList{"Contractor"}},
                      registerrole::cards);
        model.setItem(0, 2, note);
        view.setModel(&model);
        view.setItemDelegate(new RegisterLiveTextDelegate(rceLook(), &view));
        view.setColumnDelegate(1,
                               new RegisterChoiceDelegate(rceLook(), {}, {"Pending", "Approved", "Rejected"}, &view));
        RegisterActionsDelegate::Buttons buttons;
        buttons.placement = RegisterActionsDelegate::Placement::below;
        buttons.size = 24;
        cards = new RegisterCardsDelegate(rceLook(), buttons, {}, &view);
        view.setColumnDelegate(2, cards);
        view.setUniformRowHeight(200);
        for (int c = 0; c < 3; ++c) {
            view.setColumnWidth(c, 200);
        }
        view.resize(700, 300);
        view.show();
    }
    QModelIndex at(int column) const { return model.index(0, column); }
    template<typename Editor>
    Editor *openEditor(int column) {
        view.setFocus();
        view.setCurrentIndex(at(column));
        QTest::keyClick(&view, Qt::Key_F2);
        return qobject_cast<Editor *>(QApplication::focusWidget());
    }
};

} // namespace

class TestRegisterCellEditing : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void liveTextWritesEachKeystroke() {
        RceRegister r;
        QVERIFY(QTest::qWaitForWindowExposed(&r.view));
        auto *editor = r.openEditor<QLineEdit>(0);
        QVERIFY(editor);
        editor->setCursorPosition(5);
        QTest::keyClicks(editor, QStringLiteral("XY"));
        QCOMPARE(r.model.written, (QStringList{"HelloX world", "HelloXY world"}));
        QCOMPARE(editor->cursorPosition(), 7);
        // The model saying the same again leaves the caret; a change from elsewhere shows.
        r.model.setData(r.at(0), QStringLiteral("HelloXY world"));
        QCOMPARE(editor->cursorPosition(), 7);
        r.model.setData(r.at(0), QStringLiteral("From elsewhere"));
        QCOMPARE(editor->text(), QStringLiteral("From elsewhere"));
        // Closing loses nothing: the last keystroke is already in the model.
        QTest::keyClicks(editor, QStringLiteral("Z"));
        QCOMPARE(r.model.data(r.at(0)).toString(), QStringLiteral("From elsewhereZ"));
    }

    void escapePutsBackTheOpeningValue_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("written");
        QTest::newRow("something typed: written back")
            << "abc" << QStringList{"Hello worlda", "Hello worldab", "Hello worldabc", "Hello world"};
        QTest::newRow("nothing typed: nothing written") << "" << QStringList{};
    }
    void escapePutsBackTheOpeningValue() {
        QFETCH(QString, typed);
        QFETCH(QStringList, written);
        RceRegister r;
        QVERIFY(QTest::qWaitForWindowExposed(&r.view));
        auto *editor = r.openEditor<QLineEdit>(0);
        QVERIFY(editor);
        editor->end(false);
        QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, Qt::Key_Escape);
        QCOMPARE(r.model.written, written);
        QCOMPARE(r.model.data(r.at(0)).toString(), QStringLiteral("Hello world"));
        QVERIFY(!r.view.viewport()->findChild<QLineEdit *>() ||
                !r.view.viewport()->findChild<QLineEdit *>()->isVisible());
        QCOMPARE(QApplication::focusWidget(), &r.view);
    }

    void choiceOpensOnTheValueAndWritesOnlyAChoice() {
        RceRegister r;
        QVERIFY(QTest::qWaitForWindowExposed(&r.view));
        auto *list = r.openEditor<QComboBox>(1);
        QVERIFY(list);
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->currentText(), QStringLiteral("Pending")); // not in the list: the first
        list->hidePopup();
        QTest::keyClick(list, Qt::Key_Escape);
        QVERIFY(r.model.written.isEmpty());
        list = r.openEditor<QComboBox>(1);
        QVERIFY(list);
        list->hidePopup();
        list->setCurrentIndex(2);
        Q_EMIT list->activated(2); // as a click in the list does
        QCOMPARE(r.model.written, QStringList{"Rejected"});
        QCOMPARE(r.model.data(r.at(1)).toString(), QStringLiteral("Rejected"));
    }

    void cardsStandUnderTheButtonsUnderTheText() {
        RceRegister r;
        const QRect cell(0, 0, 200, 400);
        const QList<QRect> buttons = r.cards->buttonRects(cell, 1);
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons.first().top(), 6 + RegisterCardsDelegate::Cards{}.head);
        const QList<QRect> cards = r.cards->cardRects(cell, r.at(2), r.view.font());
        QCOMPARE(cards.size(), 2);
        QVERIFY(cards[0].top() > buttons.first().bottom());
        QVERIFY(cards[1].top() > cards[0].bottom());
        QVERIFY(cards[0].height() > cards[1].height()); // two lines against one
        QCOMPARE(r.cards->heightFor(r.at(2), r.view.font()), cards[1].bottom() + 1 + 6);
        // A cell without cards ends under its button.
        r.model.setData(r.at(2), QVariant(), registerrole::cards);
        QCOMPARE(r.cards->heightFor(r.at(2), r.view.font()), buttons.first().bottom() + 1 + 6);
    }

    void aDisabledButtonIsNeverPressed() {
        RceRegister r;
        QVERIFY(QTest::qWaitForWindowExposed(&r.view));
        QSignalSpy pressed(&r.view, &RegisterView::actionPressed);
        r.view.pressAction(r.at(2), 0);
        QCOMPARE(pressed.size(), 1);
        r.model.setData(r.at(2),
                        QVariantList{QVariantMap{{"name", "Reply"}, {"text", "Add reply"}, {"enabled", false}}},
                        registerrole::actions);
        r.view.pressAction(r.at(2), 0);
        r.view.setFocus();
        r.view.setCurrentIndex(r.at(2));
        QTest::keyClick(&r.view, Qt::Key_Space);
        QCOMPARE(pressed.size(), 1);
    }
};

PELLORIN_TEST_MAIN(TestRegisterCellEditing)
#include "test_register_cell_editing.moc"
