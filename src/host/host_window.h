#pragma once

#include <QMainWindow>

#include <memory>

namespace pellorin::channels {
class BinaryMessenger;
}

namespace pellorin::host {

class DesktopMenus;
class PdfPrinting;

// The one window of the host: its whole content is the app view, it opens over the visible part of
// its screen, and it answers the app's PDF and desktop channels and installs the desktop menus.
class HostWindow : public QMainWindow {
    Q_OBJECT
public:
    // `messenger` (the host's end of the link to the app) must outlive the window; null for none.
    explicit HostWindow(QWidget *appView, channels::BinaryMessenger *messenger = nullptr);
    // A window whose app view comes later (made inside it, see setAppView).
    explicit HostWindow(channels::BinaryMessenger *messenger);
    ~HostWindow() override;

    // The window's whole content; a view made inside the window stays where it is.
    void setAppView(QWidget *appView);

    DesktopMenus *desktopMenus() const { return m_desktop; }
    PdfPrinting *pdfPrinting() const { return m_printing.get(); }

Q_SIGNALS:
    void shown();

protected:
    void showEvent(QShowEvent *event) override;

private:
    DesktopMenus *m_desktop = nullptr;
    std::unique_ptr<PdfPrinting> m_printing;
};

} // namespace pellorin::host
