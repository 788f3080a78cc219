#pragma once

#include <QByteArray>
#include <QWidget>

#include <optional>

class QLineEdit;
class QPushButton;

namespace pellorin::settings {

class LogoPreview;

// "Company Branding": the logo preview beside the company name and the logo buttons. The page
// owns the values; the panel shows them and reports what the user does.
class CompanyBrandingPanel : public QWidget {
    Q_OBJECT

public:
    explicit CompanyBrandingPanel(QWidget *parent = nullptr);

    // Shows the logo (or its absence); "Remove logo" is offered only while there is one.
    void setLogo(const std::optional<QByteArray> &bytes);

    QLineEdit *companyNameField() const { return m_companyName; }
    QPushButton *chooseLogoButton() const { return m_choose; }
    QPushButton *removeLogoButton() const { return m_remove; }
    LogoPreview *logoPreview() const { return m_preview; }

Q_SIGNALS:
    void edited();
    void chooseLogoRequested();
    void removeLogoRequested();

private:
    LogoPreview *m_preview;
    QLineEdit *m_companyName;
    QPushButton *m_choose;
    QPushButton *m_remove;
};

} // namespace pellorin::settings
