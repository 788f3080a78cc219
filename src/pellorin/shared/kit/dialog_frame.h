#pragma once

#include "shared/kit/buttons.h"

#include <QDialog>
#include <QString>

#include <optional>

class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

namespace pellorin {

class TypedInputGuard;

// The frame of every dialog of the app: its title at the top (22, heavy; also the window's title),
// 24 of margin around a content column and, at the foot, the buttons right-aligned with the
// secondary ones before the primary one. A content that shows the title itself (a header of its own
// with the same text) keeps it there, and the frame shows it once; an empty title shows none. The
// width is fixed; the height is what the content needs at that width, and the content scrolls when
// that is more than the window it opens over allows (its content, less a menu bar). It opens centred
// over that window, and never over the window's menu bar.
// The user closing it over what they entered by hand and did not save (Escape, the window's close
// button, the frame's reject buttons, or closeByUser() from a button of the dialog's own) is asked
// "Discard changes?" first; accept(), reject() and done() close it as code does, without asking.
class DialogFrame : public QDialog {
    Q_OBJECT

public:
    static constexpr int margin = 24;

    DialogFrame(QWidget *parent, const QString &title, int width = 480);

    QVBoxLayout *content() const { return m_content; }
    // The area the content scrolls in.
    QScrollArea *scrollArea() const { return m_scroll; }
    // A button at the foot, in the order added.
    PellorinButton *addButton(PellorinButton::Kind kind, const QString &text, const QString &symbol = {});
    // A button that closes the dialog as accepted (or rejected).
    PellorinButton *addAcceptButton(PellorinButton::Kind kind, const QString &text, const QString &symbol = {});
    // A button that closes the dialog as the user does (closeByUser).
    PellorinButton *addRejectButton(const QString &text);

    // Closes the dialog as rejected, asking "Discard changes?" first while a field holds what the user
    // entered by hand since it opened or since markSaved().
    void closeByUser();
    // What the fields hold now is saved (a save that keeps the dialog open).
    void markSaved();
    bool hasUnsavedInput() const;
    TypedInputGuard *inputGuard() const { return m_guard; }

    // Fits the height to the content (done when shown; call again after the content changed).
    void fitToContent();
    // Makes the frame a panel over its window whatever its content: it opens at `opening` of the
    // window's height and the user may resize it between `least` and `most` of it (shares of 1); the
    // content scrolls.
    void setWindowHeightShare(double opening, double least, double most);

protected:
    void showEvent(QShowEvent *event) override;
    // Escape and the window's close button are the user's: they go through closeByUser().
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Moves the dialog down where it would cover the menu bar of the window it opens over.
    void keepBelowMenuBar();
    struct HeightShare {
        double opening = 1;
        double least = 1;
        double most = 1;
    };
    int m_width;
    std::optional<HeightShare> m_share;
    QScrollArea *m_scroll;
    QWidget *m_body;
    QVBoxLayout *m_content;
    QHBoxLayout *m_buttons;
    TypedInputGuard *m_guard;
};

} // namespace pellorin
