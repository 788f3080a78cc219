#pragma once

#include "features/site/domain/site_layout.h"
#include "shared/kit/panel_frame.h"

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QWidget>

#include <functional>
#include <optional>

class QLayout;
class QScrollArea;
class QVBoxLayout;

namespace pellorin::site {

// A view whose form follows the wide-layout rule at its place: built when made,
// built again when it is shown somewhere whose form differs, and whenever its
// content pane turns wide or narrow.
class MobileAdaptiveView : public QWidget {
    Q_OBJECT

public:
    explicit MobileAdaptiveView(QWidget *parent = nullptr);
    bool builtWide() const { return m_builtWide.value_or(false); }

protected:
    // Fills `layout` (emptied before each call) for the form.
    virtual void build(QVBoxLayout *layout, bool wide) = 0;
    // Builds for the current place when that form was not built yet.
    void refresh();
    bool event(QEvent *event) override;

private:
    QVBoxLayout *m_layout;
    std::optional<bool> m_builtWide;
    QMetaObject::Connection m_follow;
};

// The kit's icon tile in a colour at the size of the form: 40/22 wide, 42/23 on
// a compact phone, 52/28 otherwise. (A tile of one size is the kit's IconTile
// itself.)
class MobileIconBadge : public MobileAdaptiveView {
    Q_OBJECT

public:
    MobileIconBadge(QString symbol, QColor colour, QWidget *parent = nullptr);

protected:
    void build(QVBoxLayout *layout, bool wide) override;

private:
    QString m_symbol;
    QColor m_colour;
};

// The centred empty panel of wide screens: a tile with the icon, the title and
// the message.
class TabletEmptyPanel : public QWidget {
    Q_OBJECT

public:
    TabletEmptyPanel(QString symbol, QString title, QString message, QWidget *parent = nullptr);
};

// An empty view: the folder panel in the wide form, the logo with the title and
// message otherwise.
class MobileEmpty : public MobileAdaptiveView {
    Q_OBJECT

public:
    MobileEmpty(QString title, QString message, QWidget *parent = nullptr);
    QString title() const { return m_title; }
    QString message() const { return m_message; }

protected:
    void build(QVBoxLayout *layout, bool wide) override;

private:
    QString m_title;
    QString m_message;
};

// The site app's loading view: "Opening workspace" in the wide form, the logo
// card with "Preparing your site workspace…" otherwise.
class MobileLoading : public MobileAdaptiveView {
    Q_OBJECT

public:
    explicit MobileLoading(QWidget *parent = nullptr);

protected:
    void build(QVBoxLayout *layout, bool wide) override;
};

// The site app's failure view: "Connection interrupted" and "Retry" (the
// failure's own text is not shown). Retry reads the workspace, member, projects
// and records again.
class MobileError : public QWidget {
    Q_OBJECT

public:
    explicit MobileError(QWidget *parent = nullptr);
    QWidget *retryButton() const { return m_retry; }

private:
    void retry();
    QWidget *m_retry;
};

// A full-width card with an icon tile, a title and a message, for screens with
// nothing set up yet.
class MobileFeatureEmptyState : public PanelFrame {
    Q_OBJECT

public:
    MobileFeatureEmptyState(QString symbol, QString title, QString message, QWidget *parent = nullptr);
};

// One heading row: the icon in the colour, the title, and the count in a pill
// of the colour.
class MobileSectionHeading : public QWidget {
    Q_OBJECT

public:
    MobileSectionHeading(QString title, int count, QString symbol, QColor colour, QWidget *parent = nullptr);
};

// White heavy 14-point text.
QLabel *mobileSectionLabel(const QString &text);

// Fills `screen` with a frameless scroll area that scrolls `inner` vertically
// only.
QScrollArea *mobileScrollingScreen(QWidget *screen, QWidget *inner);
// A symbol drawn as a label.
QLabel *mobileSymbol(const QString &symbol, const QColor &colour, int size);

} // namespace pellorin::site
