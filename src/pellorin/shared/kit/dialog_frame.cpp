#include "shared/kit/dialog_frame.h"

#include "core/theme/pellorin_theme.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/typed_input_guard.h"

#include <algorithm>

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin {

namespace {
constexpr int kButtonGap = 20;  // between the content and the buttons
constexpr int kWindowRoom = 48; // kept free of the window the dialog opens over
const QLatin1String kTitleName("dialogFrameTitle");
constexpr const char *kPlaced = "dialogFramePlaced"; // set once QDialog has placed the shown dialog

QLabel *frameTitle(const QDialog *dialog) {
    return dialog->findChild<QLabel *>(kTitleName, Qt::FindDirectChildrenOnly);
}

// The app's window under the dialog: a dialog opened from another dialog is sized against the window
// they both open over, not against the dialog that opened it (which may be far shorter).
const QWidget *appWindowUnder(const QWidget *dialog) {
    const QWidget *over = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    while (over && qobject_cast<const QDialog *>(over) && over->parentWidget()) {
        over = over->parentWidget()->window();
    }
    return over;
}

// Where the window shows its content, on the screen: all of it, less the menu bar of a main window
// (the desktop host's), which a dialog never covers.
QRect contentArea(const QWidget *window) {
    int top = 0;
    if (const auto *main = qobject_cast<const QMainWindow *>(window)) {
        if (const QWidget *menu = main->menuWidget(); menu && menu->isVisible()) {
            top = menu->geometry().bottom() + 1;
        }
    }
    return QRect(window->mapToGlobal(QPoint(0, top)), QSize(window->width(), window->height() - top));
}
} // namespace

DialogFrame::DialogFrame(QWidget *parent, const QString &title, int width)
    : QDialog(parent), m_width(width), m_guard(new TypedInputGuard(this, TypedInputGuard::UserCloses::leftToDialog)) {
    setWindowTitle(title);
    setFixedWidth(width);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(space::none, space::none, space::none, margin);
    outer->setSpacing(kButtonGap);
    auto *heading = roleLabel(title, QStringLiteral("dialogTitle"));
    heading->setObjectName(kTitleName);
    heading->setContentsMargins(margin, margin, margin, space::none);
    heading->setVisible(!title.isEmpty());
    outer->addWidget(heading);
    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleRole(m_scroll, "surface", QStringLiteral("clear"));
    m_body = new QWidget;
    m_content = new QVBoxLayout(m_body);
    m_content->setContentsMargins(margin, title.isEmpty() ? margin : space::none, margin, space::none);
    m_content->setSpacing(space::items);
    m_scroll->setWidget(m_body);
    outer->addWidget(m_scroll, 1);
    m_buttons = new QHBoxLayout;
    m_buttons->setContentsMargins(margin, space::none, margin, space::none);
    m_buttons->setSpacing(space::related);
    m_buttons->addStretch();
    outer->addLayout(m_buttons);
}

PellorinButton *DialogFrame::addButton(PellorinButton::Kind kind, const QString &text, const QString &symbol) {
    auto *button = new PellorinButton(kind, text, symbol);
    button->setAutoDefault(false);
    if (kind == PellorinButton::Kind::primary || kind == PellorinButton::Kind::destructive) {
        button->setDefault(true);
    }
    m_buttons->addWidget(button);
    return button;
}

PellorinButton *DialogFrame::addAcceptButton(PellorinButton::Kind kind, const QString &text, const QString &symbol) {
    auto *button = addButton(kind, text, symbol);
    connect(button, &QPushButton::clicked, this, &QDialog::accept);
    return button;
}

PellorinButton *DialogFrame::addRejectButton(const QString &text) {
    auto *button = addButton(PellorinButton::Kind::text, text);
    connect(button, &QPushButton::clicked, this, &DialogFrame::closeByUser);
    return button;
}

void DialogFrame::closeByUser() { m_guard->closeByUser(); }

void DialogFrame::markSaved() { m_guard->markSaved(); }

bool DialogFrame::hasUnsavedInput() const { return m_guard->hasUnsavedInput(); }

void DialogFrame::keyPressEvent(QKeyEvent *event) {
    if (event->matches(QKeySequence::Cancel)) {
        closeByUser();
        return;
    }
    QDialog::keyPressEvent(event);
}

void DialogFrame::closeEvent(QCloseEvent *event) {
    // The window's close button; a close() of code's own is a reject() as ever.
    if (event->spontaneous() && isVisible()) {
        event->ignore();
        closeByUser();
        return;
    }
    QDialog::closeEvent(event);
}

void DialogFrame::setWindowHeightShare(double opening, double least, double most) {
    m_share = HeightShare{opening, least, most};
    setSizeGripEnabled(true);
}

void DialogFrame::fitToContent() {
    if (m_share) {
        int over = QWIDGETSIZE_MAX;
        if (const QWidget *window = appWindowUnder(this)) {
            over = contentArea(window).height();
        }
        if (const QScreen *screen = this->screen()) {
            over = qMin(over, screen->availableGeometry().height());
        }
        const auto share = [over](double part) { return qMax(1, int(over * part)); };
        setMinimumHeight(share(m_share->least));
        setMaximumHeight(share(m_share->most));
        resize(m_width, share(m_share->opening));
        m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        return;
    }
    const int inner = m_width;
    m_body->ensurePolished();
    const int contentHeight =
        m_content->hasHeightForWidth() ? m_content->totalHeightForWidth(inner) : m_content->totalSizeHint().height();
    const QLabel *heading = frameTitle(this);
    const int titleHeight = heading->isVisibleTo(this) ? heading->heightForWidth(m_width) + kButtonGap : 0;
    const int chrome = kButtonGap + margin + m_buttons->totalSizeHint().height() + titleHeight;
    int room = QWIDGETSIZE_MAX;
    if (const QWidget *over = appWindowUnder(this)) {
        room = contentArea(over).height() - kWindowRoom;
    }
    if (const QScreen *screen = this->screen()) {
        room = qMin(room, screen->availableGeometry().height() - kWindowRoom);
    }
    const int height = qMax(qMin(contentHeight + chrome, room), chrome + 80);
    const int before = this->height();
    setFixedHeight(height);
    // A dialog placed already that grows or shrinks keeps its middle where it was, within the screen
    // (while it is being shown, QDialog places it by the height fitted here).
    if (isVisible() && property(kPlaced).toBool() && height != before) {
        int top = y() + (before - height) / 2;
        if (const QScreen *screen = this->screen()) {
            const QRect free = screen->availableGeometry();
            const int frame = frameGeometry().height() - height;
            top = std::clamp(top, free.top(), std::max(free.top(), free.bottom() + 1 - height - frame));
        }
        move(x(), top);
        keepBelowMenuBar();
    }
    m_scroll->setVerticalScrollBarPolicy(contentHeight + chrome > height ? Qt::ScrollBarAsNeeded
                                                                         : Qt::ScrollBarAlwaysOff);
}

void DialogFrame::showEvent(QShowEvent *event) {
    // The title once: above the content, unless the content shows it in a header of its own.
    QLabel *heading = frameTitle(this);
    const QString title = windowTitle();
    heading->setText(title);
    const QList<QLabel *> labels = findChildren<QLabel *>();
    const bool shownByContent = std::any_of(labels.cbegin(), labels.cend(), [&](const QLabel *l) {
        return l != heading && !l->isHidden() && l->text().simplified() == title.simplified();
    });
    const bool shown = !title.isEmpty() && !shownByContent;
    heading->setVisible(shown);
    QMargins margins = m_content->contentsMargins();
    margins.setTop(shown ? space::none : margin);
    m_content->setContentsMargins(margins);
    // Made with the frame, before the dialog took the look it opens in: styled again in that look.
    heading->style()->unpolish(heading);
    heading->style()->polish(heading);

    setProperty(kPlaced, false);
    fitToContent();
    // QDialog centres it over its window here.
    QDialog::showEvent(event);
    keepBelowMenuBar();
    setProperty(kPlaced, true);
}

void DialogFrame::keepBelowMenuBar() {
    const QWidget *over = appWindowUnder(this);
    if (!over) {
        return;
    }
    const int top = contentArea(over).top();
    const int frameTop = frameGeometry().top();
    if (frameTop < top) {
        move(x(), y() + top - frameTop);
    }
}

} // namespace pellorin
