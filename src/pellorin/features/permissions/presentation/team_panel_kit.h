#pragma once

#include <QCoroTask>
#include <QLabel>
#include <QString>
#include <QWidget>

class QComboBox;
class QDialog;

// The small presentation pieces the team access page and its panels share.
namespace pellorin::teamaccess::detail {

// `content` in a light portal panel, in the light theme whatever the frame around it.
QWidget *teamLightPanel(QWidget *content);

// "Admin", "Manager" and "User" in that order, each carrying its CompanyRole as an int.
QComboBox *companyRolePicker();
// Enables or disables the "Admin" item of such a picker.
void setAdminChoosable(QComboBox *picker, bool choosable);
bool adminChoosable(const QComboBox *picker);

// Opens `dialog` window-modal and waits until it finishes; a dialog destroyed meanwhile (with its
// parent) counts as rejected.
QCoro::Task<int> dialogOutcome(QDialog *dialog);

// A glyph in a rounded tile.
class PanelIcon : public QLabel {
    Q_OBJECT

public:
    explicit PanelIcon(const QString &glyph, QWidget *parent = nullptr);
};

// An icon tile, a title and a subtitle.
class PanelHeader : public QWidget {
    Q_OBJECT

public:
    PanelHeader(const QString &glyph, const QString &title, const QString &subtitle, QWidget *parent = nullptr);
    QString title() const { return m_title->text(); }
    QString subtitle() const { return m_subtitle->text(); }

private:
    QLabel *m_title;
    QLabel *m_subtitle;
};

// A small rounded label, with an optional leading glyph.
class Pill : public QLabel {
    Q_OBJECT

public:
    explicit Pill(const QString &text, const QString &glyph = {}, QWidget *parent = nullptr);
    QString pillText() const { return m_text; }

private:
    QString m_text;
};

// One line of quiet text where a list has nothing to show.
class EmptyState : public QLabel {
    Q_OBJECT

public:
    explicit EmptyState(const QString &text, QWidget *parent = nullptr);
};

// A light panel with a centred progress indicator.
class LoadingPanel : public QWidget {
    Q_OBJECT

public:
    explicit LoadingPanel(QWidget *parent = nullptr);
};

// A light panel with an icon tile, a title and a message.
class MessagePanel : public QWidget {
    Q_OBJECT

public:
    MessagePanel(const QString &glyph, const QString &title, const QString &message, QWidget *parent = nullptr);
    QString title() const { return m_title; }
    QString message() const { return m_message; }

private:
    QString m_title;
    QString m_message;
};

} // namespace pellorin::teamaccess::detail
