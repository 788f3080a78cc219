#pragma once

#include <QWidget>

class QPushButton;

namespace pellorin::settings {

// "Account, Privacy And Legal": the legal pages and the account deletion request button. The page
// runs what the buttons ask for.
class AccountLegalPanel : public QWidget {
    Q_OBJECT

public:
    explicit AccountLegalPanel(QWidget *parent = nullptr);

    // While a request is sent the deletion button reads "Submitting..." and takes no clicks.
    void setSubmitting(bool submitting);
    QPushButton *privacyButton() const { return m_privacy; }
    QPushButton *termsButton() const { return m_terms; }
    QPushButton *deletionButton() const { return m_deletion; }

Q_SIGNALS:
    void privacyRequested();
    void termsRequested();
    void deletionRequested();

private:
    QPushButton *m_privacy;
    QPushButton *m_terms;
    QPushButton *m_deletion;
};

} // namespace pellorin::settings
