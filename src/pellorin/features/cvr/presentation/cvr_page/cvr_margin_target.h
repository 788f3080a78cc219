#pragma once

#include "features/cvr/presentation/cvr_page/cvr_derived_figures.h"

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;

namespace pellorin::cvr {

// What the margin target box shows for the period on screen.
struct CvrMarginTargetModel {
    // The field takes `proposedText` afresh whenever this key changes (another period is shown);
    // otherwise what the user typed stays as typed.
    QString key;
    QString proposedText;
    bool editable = false;
    QString forecastText; // "Forecast margin: 12.3%"
    CvrMarginGap gap;
};

// The margin target box, a wrapping row: the "Proposed margin" field (read-only for a closed period),
// the forecast margin, and how far the forecast is ahead of (green) or below (red) the proposed
// margin. Every edit goes to the callback as typed; while the text is not a percentage from -100 to
// 100 the field says so under it.
class CvrMarginTarget : public QWidget {
    Q_OBJECT

public:
    explicit CvrMarginTarget(std::function<void(const QString &text)> edited, QWidget *parent = nullptr);
    void refresh(const CvrMarginTargetModel &model);
    QLineEdit *field() const { return m_field; }
    // The refusal under the field; hidden while the text is accepted.
    QLabel *hint() const { return m_hint; }
    QLabel *forecast() const { return m_forecast; }
    QLabel *gap() const { return m_gap; }
    bool gapIsAhead() const { return m_ahead; }

private:
    std::function<void(const QString &)> m_edited;
    QLineEdit *m_field = nullptr;
    QLabel *m_hint = nullptr;
    QLabel *m_forecast = nullptr;
    QLabel *m_gap = nullptr;
    QString m_key;
    bool m_keyed = false;
    bool m_ahead = false;
};

} // namespace pellorin::cvr
