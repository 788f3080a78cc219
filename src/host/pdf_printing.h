#pragma once

#include "channels/method_channel.h"

#include <QByteArray>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class QPrinter;
class QWidget;

namespace pellorin::host {

// The host's side of the PDF channel: "printPdf" prints a document through the print dialog and
// "inspectPdf" reports its page count and the size of page 1. One print at a time; the caller's
// reply comes as soon as the user has started printing (true) or cancelled (false), and the pages
// are then drawn onto the printer on a later turn.
class PdfPrinting {
public:
    // Asks the user about the print (the print dialog over `window`); false when cancelled. The
    // printer already carries page 1's paper size, orientation and the job's name.
    using PrintDialog = std::function<bool(QPrinter &printer, QWidget *window)>;

    explicit PdfPrinting(QWidget *window);
    ~PdfPrinting();

    // Serves the channel's calls. A call for another method is answered "not implemented".
    QCoro::Task<QVariant> handle(channels::MethodCall call);
    void setPrintDialog(PrintDialog dialog) { m_dialog = std::move(dialog); }
    bool printing() const { return m_printing; }

    // Page 1's media box in points and the page count; none when the bytes are not a usable PDF.
    struct Inspection {
        int pages = 0;
        QSizeF firstPage;
    };
    static std::optional<Inspection> inspect(const QByteArray &bytes);

private:
    void drawPages(std::shared_ptr<QPrinter> printer, QByteArray bytes);

    QPointer<QWidget> m_window;
    PrintDialog m_dialog;
    bool m_printing = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The print dialog of the platform (QPrintDialog), run modally over `window`.
bool runPrintDialog(QPrinter &printer, QWidget *window);

} // namespace pellorin::host
