#pragma once

#include "model/programme/domain/programme_date_adjustment.h"
#include "model/programme/domain/programme_progress.h"
#include "shared/kit/panel_frame.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QSlider;
class QToolButton;
class QVariantAnimation;

namespace pellorin {
class PellorinButton;
} // namespace pellorin

namespace pellorin::site {

// The colours of a progress band: the card's hue and the percentage field's
// darker ink.
QColor programmeBandColour(ProgrammeProgressBand band);
QColor programmeBandInk(ProgrammeProgressBand band);

// What a row card does for the screen.
struct MobileProgrammeRowActions {
    std::function<void(double)> onProgress;
    std::function<void()> onAdjustDates;
    std::function<void()> onAddPhoto;
    std::function<void()> onReviewPhotos;
};

// One programme row: its name, trade and status, planned and actual badges,
// dates, the slider in 5 % steps beside the whole-number field, its date change
// and the date and photo buttons. A progress change repaints the card in place,
// so a slider keeps its drag.
class MobileProgrammeRowCard : public PanelFrame {
    Q_OBJECT

public:
    MobileProgrammeRowCard(site::MobileProgrammeTask row, double progress, int photoCount,
                           std::optional<site::MobileProgrammeDateAdjustment> adjustment,
                           MobileProgrammeRowActions actions, QWidget *parent = nullptr);

    void setProgress(double progress);
    double shownProgress() const { return m_progress; }
    QString statusText() const;
    QString actualText() const;
    QString dateRangeText() const;
    QSlider *slider() const { return m_slider; }
    QLineEdit *input() const { return m_input; }
    PellorinButton *adjustButton() const { return m_adjust; }
    PellorinButton *photoButton() const { return m_photo; }
    QColor bandColour() const;

private:
    void paintBand();

    site::MobileProgrammeTask m_row;
    double m_progress;
    MobileProgrammeRowActions m_actions;
    QHBoxLayout *m_pillSlot;
    QLabel *m_actual;
    QLabel *m_dates;
    QSlider *m_slider;
    QLabel *m_sliderLabel;
    QLineEdit *m_input;
    PellorinButton *m_adjust;
    PellorinButton *m_photo;
};

// A group's heading: its title, "n of m rows complete" and the arrow that turns
// as it opens.
class MobileProgrammeSummaryToggle : public PanelFrame {
    Q_OBJECT

public:
    MobileProgrammeSummaryToggle(QString title, int rows, int complete, bool expanded, std::function<void()> onToggle,
                                 bool animate = false, QWidget *parent = nullptr);
    void setComplete(int complete);
    QString countText() const;
    bool expanded() const { return m_expanded; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int m_rows;
    bool m_expanded;
    std::function<void()> m_onToggle;
    QLabel *m_count;
};

// The three totals: planned, actual and variance.
class MobileProgrammePositionSummary : public PanelFrame {
    Q_OBJECT

public:
    explicit MobileProgrammePositionSummary(QWidget *parent = nullptr);
    void setTotals(double planned, double actual);
    QString plannedText() const;
    QString actualText() const;
    QString varianceText() const;
    QColor varianceColour() const;

private:
    QLabel *m_planned;
    QLabel *m_actual;
    QLabel *m_variance;
};

} // namespace pellorin::site
