#pragma once

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QDialog;
class QWidget;

namespace pellorin {

// Keeps a dialog from throwing away what the user entered when the user closes it. The guard notes
// each entry field the user works in by hand (keys, mouse, wheel) with the value it held just before:
// line, text and plain-text edits, number, date and time boxes, drop-downs, the kit's text and date
// boxes, and buttons marked as fields (a date button that opens a picker). The dialog holds unsaved
// input while one of those fields differs from that value, or while its own test says so. A field
// left out (exclude: a search or a filter) holds no entry of the form, nor does anything inside it.
// Every dialog and sheet of the app that takes input is guarded by one of these, so all of them ask
// the same question over the same kinds of field.
//
// closeByUser() is the user's way out, for the dialog's "Cancel" and "Close" buttons: with unsaved
// input it asks "Discard changes?" first (confirmDiscardChanges: "Cancel" keeps the dialog and what
// was entered, "Discard" closes it as rejected). Code that closes the dialog (reject(), done(),
// accept(), close()) is never asked, so a caller that closes it after a save or on a route change is
// not held up by a question; an open question is then closed with it.
class TypedInputGuard : public QObject {
    Q_OBJECT

public:
    // Whether the guard also turns Escape and the window's close button into closeByUser(); a
    // dialog that routes those itself (DialogFrame) leaves them to it.
    enum class UserCloses { routed, leftToDialog };

    explicit TypedInputGuard(QDialog *dialog, UserCloses closes = UserCloses::routed);
    ~TypedInputGuard() override;

    void closeByUser();
    // What the fields hold now is saved: only what is entered afterwards is at stake.
    void markSaved();
    bool hasUnsavedInput() const;
    // Whether "Discard changes?" is being asked.
    bool asking() const { return m_asking; }
    // Unsaved work of the dialog's own beside its fields (photos added, files attached).
    void setUnsavedTest(std::function<bool()> test) { m_unsavedTest = std::move(test); }

    // A button whose text shows a field's value (a date chosen in a picker it opens), or a widget
    // whose buttons together do (a date button with its clear button).
    static void markAsField(QWidget *field);
    // Leaves `field` out: what it holds is no entry of the form (a search, a filter).
    static void exclude(QWidget *field);
    static bool excluded(const QWidget *field);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Touched {
        QPointer<const QWidget> field; // gone: the address was freed and may be another field's now
        QString before;
    };
    void listen(bool on);
    void noteHandInput(QObject *receiver);
    QCoro::Task<> askThenClose();

    QPointer<QDialog> m_dialog;
    UserCloses m_closes;
    QHash<const QWidget *, Touched> m_touched;
    std::function<bool()> m_unsavedTest;
    QPointer<QDialog> m_question;
    bool m_listening = false;
    bool m_asking = false;
};

} // namespace pellorin
