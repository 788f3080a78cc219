#pragma once

#include <QWidget>

class QCheckBox;
class QLineEdit;

namespace pellorin::settings {

// "Report And Programme Defaults": the programme title, the two contact titles and the two PDF
// switches. The page owns the values; the panel reports each change the user makes.
class ReportDefaultsPanel : public QWidget {
    Q_OBJECT

public:
    explicit ReportDefaultsPanel(QWidget *parent = nullptr);

    QLineEdit *programmeTitleField() const { return m_programmeTitle; }
    QLineEdit *projectManagerTitleField() const { return m_projectManagerTitle; }
    QLineEdit *siteManagerTitleField() const { return m_siteManagerTitle; }
    QCheckBox *programmeFocusSwitch() const { return m_focus; }
    QCheckBox *tradeKeySwitch() const { return m_tradeKey; }

Q_SIGNALS:
    void edited();

private:
    QLineEdit *m_programmeTitle;
    QLineEdit *m_projectManagerTitle;
    QLineEdit *m_siteManagerTitle;
    QCheckBox *m_focus;
    QCheckBox *m_tradeKey;
};

} // namespace pellorin::settings
