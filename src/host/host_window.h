#pragma once

#include <QMainWindow>

namespace pellorin::host {

// The one window of the host; its whole content is the app view.
class HostWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit HostWindow(QWidget *appView);

Q_SIGNALS:
    void shown();

protected:
    void showEvent(QShowEvent *event) override;
};

} // namespace pellorin::host
