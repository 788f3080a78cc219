#pragma once

#include "core/pdf/pdf_output.h"

#include <QCoroTask>
#include <QDialog>
#include <QImage>
#include <QList>

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace pellorin {

namespace detail {
// The pages of a PDF drawn at `scale` times their size in points; throws std::runtime_error when the
// document cannot be opened or a page cannot be drawn. Safe on a worker thread.
QList<QImage> renderPdfPages(const QByteArray &bytes, qreal scale);
} // namespace detail

// The full-window review of one PDF before it is printed or saved: every page under the other, a
// print and a save action, Escape to close and Ctrl+P (Cmd+P) to print. Its result is whether the
// document was printed. Pages are drawn on a worker, and drawn again only for "Retry preview".
class PdfReviewPage : public QDialog {
    Q_OBJECT

public:
    static constexpr int wideFrom = 600;

    PdfReviewPage(PdfPreviewRequest request, QWidget *parent = nullptr);
    ~PdfReviewPage() override;

    bool printed() const { return m_printed; }
    bool busy() const { return m_busy; }
    bool zoomed() const { return m_zoomed; }
    bool wide() const { return m_wide; }
    int previewGeneration() const { return m_generation; }
    QString errorText() const;
    QString hintText() const;
    // Pages shown (0 while they are drawn or when they could not be).
    int pageCount() const;

    // The actions behind the buttons and shortcuts.
    QCoro::Task<> print();
    QCoro::Task<> save();
    void retryPreview();
    void setZoomed(bool zoomed);

Q_SIGNALS:
    void previewReady();
    void actionFinished();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<> runAction(bool printing);
    QCoro::Task<> renderPreview();
    void updateState();
    void showPages(const QList<QImage> &pages);
    void applyWidth();

    PdfPreviewRequest m_request;
    bool m_busy = false;
    bool m_printed = false;
    bool m_zoomed = false;
    bool m_wide = true;
    int m_generation = 0;
    QList<QImage> m_pages;

    QLabel *m_title = nullptr;
    QWidget *m_logo = nullptr;
    QPushButton *m_printButton = nullptr;
    QPushButton *m_saveButton = nullptr;
    QToolButton *m_printIcon = nullptr;
    QToolButton *m_saveIcon = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_error = nullptr;
    QStackedWidget *m_stack = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_pagesColumn = nullptr;
    QVBoxLayout *m_pagesLayout = nullptr;
    QLabel *m_hint = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// Shows the review page over `parent`'s window and answers whether the document was printed.
QCoro::Task<bool> showPdfReviewPage(QWidget *parent, PdfPreviewRequest request);

// The scope around every routed page that lets PdfOutput open its review page over this window.
class PdfOutputPreviewScope : public QWidget {
    Q_OBJECT

public:
    explicit PdfOutputPreviewScope(QWidget *child = nullptr, QWidget *parent = nullptr);
    ~PdfOutputPreviewScope() override;

    void setChild(QWidget *child);
    QWidget *child() const { return m_child; }

private:
    QWidget *m_child = nullptr;
};

} // namespace pellorin
