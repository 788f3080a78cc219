#pragma once

#include "model/programme/domain/programme_date_adjustment.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace pellorin {
class PanelFrame;
class TextField;
} // namespace pellorin

namespace pellorin::site {

// The content of the "Adjust dates" sheet of one programme row: the current and
// revised dates (the revised finish never before the revised start), the
// follow-on switch when rows follow it, the responsibility and the reason.
// "Apply date change" refuses without both texts.
class MobileProgrammeDateSheetContent : public QWidget {
    Q_OBJECT

public:
    MobileProgrammeDateSheetContent(site::MobileProgrammeTask row,
                                    std::optional<site::MobileProgrammeDateAdjustment> existing,
                                    QList<site::MobileProgrammeTask> followOn, QDate today,
                                    std::function<QDateTime()> now, QWidget *parent = nullptr);

    const site::ProgrammeDateSheetStart &values() const { return m_values; }
    QString currentText() const;
    QString noticeText() const;
    QString switchText() const;
    TextField *responsibilityField() const { return m_responsibility; }
    TextField *reasonField() const { return m_reason; }

    void pickRevisedStart(const QDate &date);
    void pickRevisedEnd(const QDate &date);
    void toggleFollowOn();
    // The change the sheet gives back, or none (with the message shown) while a
    // text is missing.
    std::optional<site::MobileProgrammeDateAdjustment> apply();

private:
    void rebuildDates();

    site::MobileProgrammeTask m_row;
    QList<site::MobileProgrammeTask> m_followOn;
    std::function<QDateTime()> m_now;
    site::ProgrammeDateSheetStart m_values;
    QLabel *m_current;
    QLabel *m_notice = nullptr;
    QVBoxLayout *m_dates;
    PanelFrame *m_switch = nullptr;
    QLabel *m_switchText = nullptr;
    QLabel *m_switchMark = nullptr;
    TextField *m_responsibility;
    TextField *m_reason;
};

inline constexpr auto programmeDateReasonMissingMessage = "Add the reason and responsibility before saving.";

// Opens the sheet over `parent` at the window's full height; the direct change
// applied, or none when it closes any other way.
QCoro::Task<std::optional<site::MobileProgrammeDateAdjustment>>
showMobileProgrammeDateAdjustmentSheet(QWidget *parent, std::optional<site::MobileProgrammeDateAdjustment> existing,
                                       QList<site::MobileProgrammeTask> followOnRows, site::MobileProgrammeTask row);

} // namespace pellorin::site
