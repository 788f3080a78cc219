#pragma once

#include <QWidget>

namespace pellorin::reports {

// The entry page (/reports): reports belong to a project, so it only sends the user to choose one.
class ReportsPage : public QWidget {
    Q_OBJECT
public:
    explicit ReportsPage(QWidget *parent = nullptr);
};

} // namespace pellorin::reports
