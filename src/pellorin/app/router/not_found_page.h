#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>

namespace pellorin {

// What a signed-in user sees at an address this version does not show (the dashboard, before it
// exists): where they are, and ways on to the pages there are, or to sign out. Never a dead end.
class NotFoundPage : public QWidget {
    Q_OBJECT

public:
    explicit NotFoundPage(QString location, QWidget *parent = nullptr);
    QString location() const { return m_location; }

    QCoro::Task<> signOut();

private:
    QString m_location;
};

} // namespace pellorin
