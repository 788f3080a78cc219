#pragma once

#include "shared/kit/panel_header.h"
#include "shared/kit/text_labels.h"

#include <QCoroTask>
#include <QLabel>
#include <QString>
#include <QWidget>

class QComboBox;
class QDialog;

// The small presentation pieces the team access page and its panels share.
namespace pellorin::permissions::detail {

// `content` in the portal's panel, the same surface as every other desktop panel.
QWidget *teamPanel(QWidget *content);

// "Admin", "Manager" and "User" in that order, each carrying its CompanyRole as an int.
QComboBox *companyRolePicker();
// Enables or disables the "Admin" item of such a picker.
void setAdminChoosable(QComboBox *picker, bool choosable);
bool adminChoosable(const QComboBox *picker);

// Opens `dialog` window-modal and waits until it finishes; a dialog destroyed meanwhile (with its
// parent) counts as rejected.
QCoro::Task<int> dialogOutcome(QDialog *dialog);

// One line of quiet text where a list has nothing to show.
QLabel *emptyState(const QString &text);

// A panel with a centred progress indicator.
class LoadingPanel : public QWidget {
    Q_OBJECT

public:
    explicit LoadingPanel(QWidget *parent = nullptr);
};

// A panel with an icon tile, a title and a message.
class MessagePanel : public QWidget {
    Q_OBJECT

public:
    MessagePanel(const QString &symbol, const QString &title, const QString &message, QWidget *parent = nullptr);
    QString title() const { return m_title; }
    QString message() const { return m_message; }

private:
    QString m_title;
    QString m_message;
};

} // namespace pellorin::permissions::detail
