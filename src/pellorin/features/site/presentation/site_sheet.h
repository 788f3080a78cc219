#pragma once

#include <QColor>
#include <QCoroTask>
#include <QDialog>
#include <QPainterPath>

#include <QPointer>
#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QToolButton;

namespace pellorin {
class TypedInputGuard;
} // namespace pellorin

namespace pellorin::site {

// The frame of every site-app sheet: a modal panel inside the window, at most
// 780 wide. Narrow, it sits on the window's bottom edge with rounded top
// corners; wide, it is centred with every corner rounded and at most the
// window's height less 64 high (never below 200). The header carries the icon
// tile, the title and "Close"; without a footer everything scrolls together,
// with one the footer stays pinned under the scrolling content.
class MobileBottomSheetShell : public QDialog {
    Q_OBJECT

public:
    MobileBottomSheetShell(QWidget *context, QString symbol, QColor accent, QString title, QWidget *content,
                           QWidget *footer = nullptr, int maxWidth = 780);

    bool wideForm() const { return m_wide; }
    bool hasFooter() const { return m_footer != nullptr; }
    QWidget *footer() const { return m_footer; }
    QLabel *titleLabel() const { return m_title; }
    QToolButton *closeButton() const { return m_close; }
    // Places the sheet over its window for the current size.
    void place();
    // Caps the sheet's height at this share of its window's height (none: only
    // the window's edge).
    void setMaximumHeightShare(double share) { m_heightShare = share; }
    // Asked before the sheet closes without a result, whoever closes it; a false
    // answer keeps it open (a save under way).
    void setCloseGuard(std::function<bool()> mayClose) { m_mayClose = std::move(mayClose); }
    void reject() override;
    // The user's way out (the close button, Escape, the window's close button):
    // while a field holds what the user entered by hand since the sheet opened
    // (or since markSaved) and did not save, it asks "Discard changes?" first, as
    // every dialog does (TypedInputGuard); "Cancel" keeps the sheet and what was
    // entered. Code closing the sheet (reject(), done(), accept()) is never
    // asked.
    void closeByUser();
    // What the fields hold now is saved: closing drops nothing.
    void markSaved();
    // Whether a field holds input the user entered by hand and did not save.
    bool hasUnsavedInput() const;
    TypedInputGuard *inputGuard() const { return m_guard; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The sheet's rounded outline in its own coordinates.
    QPainterPath outline() const;

    QPointer<QWidget> m_context;
    QWidget *m_footer;
    QLabel *m_title = nullptr;
    QToolButton *m_close = nullptr;
    QScrollArea *m_scroll = nullptr;
    int m_maxWidth;
    bool m_wide = false;
    std::optional<double> m_heightShare;
    std::function<bool()> m_mayClose;
    TypedInputGuard *m_guard;
};

// Opens the sheet without blocking and completes with its result code when it
// closes (Rejected when it goes away first); the sheet is deleted afterwards.
QCoro::Task<int> openMobileSheet(MobileBottomSheetShell *sheet);

} // namespace pellorin::site
