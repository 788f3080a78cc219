#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace pellorin {

// The head of a settings panel: an icon tile, the title and a line of text.
class SettingsPanelHeader : public QWidget {
    Q_OBJECT

public:
    SettingsPanelHeader(const QString &glyph, const QString &title, const QString &text, QWidget *parent = nullptr);
    QLabel *titleLabel() const { return m_title; }
    QLabel *textLabel() const { return m_text; }

private:
    QLabel *m_title;
    QLabel *m_text;
};

// A portal panel with a header above its padded content.
QWidget *settingsPanel(const QString &glyph, const QString &title, const QString &text, QWidget *content);

} // namespace pellorin
