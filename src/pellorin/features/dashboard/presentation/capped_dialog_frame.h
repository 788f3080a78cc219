#pragma once

#include "shared/kit/dialog_frame.h"

namespace pellorin::dashboard {

// A dialog frame of the dashboard's breakdowns: as wide as it may be within the window it opens
// over, and never taller than its own limit (the content scrolls beyond it).
class CappedDialogFrame : public DialogFrame {
    Q_OBJECT

public:
    CappedDialogFrame(QWidget *parent, const QString &title, int maxWidth, int maxHeight);
    int heightLimit() const { return m_maxHeight; }
    // Fits the height to the content within the limit.
    void fitWithinLimit();

protected:
    void showEvent(QShowEvent *event) override;

private:
    int m_maxHeight;
};

} // namespace pellorin::dashboard
