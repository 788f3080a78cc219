#pragma once

#include "features/site/presentation/site_form_controls.h"

#include <QCoroTask>
#include <QDate>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

namespace pellorin::site {

// The small inputs of the site app's capture editors (snags, the daily diary,
// site surveys).

// A row of attached pictures under its label: the header says how many are
// attached, its button calls `add` ("Add" while empty, "Edit" on a sketch row
// holding its sketch, "More" otherwise), and each 84-pixel thumbnail opens the
// gallery of the row at itself and carries a remove and a mark-up button that
// hand that picture to `remove` and `markUp`.
class MobileSnagPhotoRow : public QWidget {
    Q_OBJECT

public:
    MobileSnagPhotoRow(QString label, QStringList images, std::function<void()> add,
                       std::function<void(QString)> remove, std::function<void(QString)> markUp, bool sketchRow = false,
                       QWidget *parent = nullptr);

    QString headerText() const;
    QPushButton *addButton() const { return m_add; }
    const QStringList &images() const { return m_images; }
    // The thumbnails' buttons, in picture order.
    QList<QToolButton *> removeButtons() const { return m_removeButtons; }
    QList<QToolButton *> markUpButtons() const { return m_markUpButtons; }
    // Opens the gallery of the row's pictures at `index`, titled with the label.
    void openGallery(int index);

private:
    QString m_label;
    QStringList m_images;
    QLabel *m_header;
    QPushButton *m_add;
    QList<QToolButton *> m_removeButtons;
    QList<QToolButton *> m_markUpButtons;
};

// The text field of the capture editors: the site text box with a leading
// symbol; one line with a single-line keyboard when `maxLines` is 1, else
// several; dictation at its end when `voice` is on.
class MobileSnagTextField : public TextField {
    Q_OBJECT

public:
    MobileSnagTextField(QString hint, QString symbol, int minLines, int maxLines, bool voice = true,
                        QWidget *parent = nullptr);
};

// The date form of the capture editors' date boxes (the snag list date, a
// snag's due date, a survey's date): "dd MMM yy".
QString snagDateText(const QDate &date);

} // namespace pellorin::site
