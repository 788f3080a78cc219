#pragma once

#include "core/theme/site_palette.h"
#include "features/site/presentation/site_status_views.h"
#include "shared/kit/buttons.h"
#include "shared/kit/form_fields.h"
#include "shared/kit/text_labels.h"

#include <QCoroTask>
#include <QDate>
#include <QPushButton>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

namespace pellorin::site {

// The kit every site-app sheet and editor is built from. The controls keep no
// data: text lives in their editors, choices and photos with the caller, and
// every action is the caller's callback.

// The row that opens and closes a capture form's optional part: "Add evidence,
// impact or photos", or what was added ("Added 2 photos / impact").
class MobileOptionalDetailsToggle : public PanelFrame {
    Q_OBJECT

public:
    MobileOptionalDetailsToggle(bool expanded, int photoCount, bool evidenceEntered, bool impactEntered,
                                std::function<void()> onTap, QWidget *parent = nullptr);
    QString text() const;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QLabel *m_text;
    std::function<void()> m_onTap;
};

// The filled action of sheets and screens: the kit's button at full width in
// the site's accent, or the hue given (tonal: the hue at 10 % with the hue as
// ink), as tall and with as large a label as the touch density gives the form
// it is in (wide, compact, compact phone; see site::primaryButtonMetrics).
// Without an action it is disabled.
PellorinButton *siteActionButton(const QString &label, const QString &symbol, std::function<void()> action,
                                 bool compact = false, const QColor &accent = siteColour(siteRole::accent),
                                 bool tonal = false);
// Gives a site action the size of the form it is in now (it takes it itself
// when shown or moved to another parent; a container whose form changes later
// calls this).
void remeasureSiteAction(PellorinButton *button);

// A photo entry's picture (a data address or a stored path), null when it
// cannot be read here.
QImage sitePhotoImage(const QString &entry);

// The photos of a capture form: the summary, the add button under `addLabel`
// and a strip of the capture tiles (tap: gallery at that photo; badge: remove
// without asking).
PhotoPanel *sitePhotoPicker(QStringList photos, std::function<void()> onAdd, std::function<void(QString)> onRemove,
                            QString addLabel);
// The photos of a stored record: the summary, "Add" (or "Saving" while busy;
// disabled without an add action) and the stored tiles, whose remove badge does
// nothing without a remove action.
PhotoPanel *siteEvidencePhotos(QStringList photos, bool busy, std::function<void()> onAdd,
                               std::function<void(QString)> onRemove);

// The colour at 12 % inside, 32 % round, 11.5-point heavy ink.
Pill *mobileMiniChip(const QString &text, const QColor &colour);
// Counts: the colour at 16 % and 45 %, 11 points.
Pill *mobileMiniCountPill(const QString &text, const QColor &colour);
// Record metadata: white at 5.5 % and 8 %, white 11-point heavy.
Pill *mobileMiniMetaChip(const QString &text);
// Dates, client and author lines: white at 6 % and 10 %, white 12-point bold.
Pill *mobileDetailPill(const QString &text);

// A panel with a label above a long value (record texts) or a short one.
PanelFrame *mobileRecordDetailBlock(const QString &label, const QString &value);
PanelFrame *mobileDetailBlock(const QString &label, const QString &value);

// A one-line text prompt over `context` (an autofocused field under `caption`,
// "Cancel" and the accepting button; Return accepts): the trimmed text, or none
// when cancelled or dismissed. The dialog is named `objectName` and its field
// `objectName` + "Field".
QCoro::Task<std::optional<QString>> askMobileText(QWidget *context, QString title, QString caption, QString placeholder,
                                                  QString acceptText, QString objectName);

} // namespace pellorin::site
