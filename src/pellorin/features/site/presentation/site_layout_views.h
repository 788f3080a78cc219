#pragma once

#include <QMargins>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <limits>

class QFrame;
class QHBoxLayout;

namespace pellorin::site {

// The content pane's size value: every screen below it measures this pane (not
// the window) and asks it whether it is in the wide (tablet) form. It tells the
// screens only when that flag changes.
class MobileWorkspaceSize : public QWidget {
    Q_OBJECT

public:
    explicit MobileWorkspaceSize(QWidget *parent = nullptr);
    bool isWide() const { return m_wide; }
    void setWide(bool wide);
    // The nearest one enclosing `widget` (itself included); null outside any.
    static MobileWorkspaceSize *of(const QWidget *widget);

Q_SIGNALS:
    void wideChanged(bool wide);

private:
    bool m_wide = false;
};

// The site app's two panes: the navigation beside the content from 720 wide,
// the content alone below (the navigation stays built, hidden, so it keeps its
// state). The content sits in a MobileWorkspaceSize that is wide when, besides,
// the window's shorter side is at least 600.
class MobileTwoPaneLayout : public QWidget {
    Q_OBJECT

public:
    MobileTwoPaneLayout(int navigationWidth, QWidget *navigation, QWidget *content, QWidget *parent = nullptr);

    void setNavigationWidth(int width);
    int navigationWidth() const { return m_navigationWidth; }
    // Replaces the content (the old one is deleted).
    void setContent(QWidget *content);
    QWidget *navigation() const { return m_navigation; }
    QWidget *content() const { return m_content; }
    MobileWorkspaceSize *workspace() const { return m_workspace; }
    bool twoPanes() const { return m_twoPanes; }

    // Whether the screens at `context` are in the wide form: the enclosing
    // workspace's flag, else the window's size alone decides (at least 720 wide,
    // shorter side at least 600).
    static bool isWideOf(const QWidget *context);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void arrange(int width);

    int m_navigationWidth;
    QWidget *m_navigation;
    QFrame *m_divider;
    MobileWorkspaceSize *m_workspace;
    QWidget *m_content;
    bool m_twoPanes = true;
};

// The size the screens at `context` see: the enclosing content pane's, else the
// window's.
QSize mobileDisplaySize(const QWidget *context);
// The page padding of a screen at `context`.
QMargins mobilePagePadding(const QWidget *context);
// A phone at most 430 wide (measured as above).
bool mobileIsCompactPhone(const QWidget *context);

// Lays its content out at the top centre, at most `maxWidth` wide (1100 at
// least in the wide form). It is at least as tall as the content needs at that
// width, so a scroll area around it scrolls.
class MobilePageFrame : public QWidget {
    Q_OBJECT

public:
    explicit MobilePageFrame(QWidget *content, double maxWidth = std::numeric_limits<double>::infinity(),
                             QWidget *parent = nullptr);
    QWidget *content() const { return m_content; }
    int contentMaximumWidth() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // Places the content again when its layout asks for another size.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QWidget *m_content;
    double m_maxWidth;
};

} // namespace pellorin::site
