#include "features/dashboard/presentation/capped_dialog_frame.h"

#include <QScrollArea>

#include <algorithm>

namespace pellorin::dashboard {

namespace {

// The room kept free of the window the dialog opens over, as the frame keeps it.
constexpr int windowRoom = 48;

int cappedWidth(QWidget *parent, int maxWidth) {
    const QWidget *window = parent ? parent->window() : nullptr;
    return window ? std::clamp(window->width() - windowRoom, std::min(480, maxWidth), maxWidth) : maxWidth;
}

} // namespace

CappedDialogFrame::CappedDialogFrame(QWidget *parent, const QString &title, int maxWidth, int maxHeight)
    : DialogFrame(parent, title, cappedWidth(parent, maxWidth)), m_maxHeight(maxHeight) { }

void CappedDialogFrame::fitWithinLimit() {
    fitToContent();
    if (height() > m_maxHeight) {
        setFixedHeight(m_maxHeight);
        scrollArea()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
}

void CappedDialogFrame::showEvent(QShowEvent *event) {
    DialogFrame::showEvent(event);
    fitWithinLimit();
}

} // namespace pellorin::dashboard
