#pragma once

#include "features/project_events/domain/delay_eot_state.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class QPushButton;
class QToolButton;

namespace pellorin::project_events {

// What the library does with one file: fetch its bytes, print them, save them for the user. The
// standard set fetches through the correspondence repository on the backend client of the
// widget's provider container (one repository per fetch), prints through the PDF output and saves
// through the download panel.
struct CorrespondenceLibraryServices {
    std::function<QCoro::Task<QByteArray>(QString storagePath)> fetch;
    std::function<QCoro::Task<>(QByteArray bytes, QString fileName)> print;
    std::function<QCoro::Task<bool>(QWidget *context, QByteArray bytes, QString fileName)> save;

    // `projectId`, when given, limits fetching to that project's correspondence.
    static CorrespondenceLibraryServices standard(QWidget *context, const QString &projectId = QString());
};

// "Submission correspondence": the PDFs kept for one submission or potential event, in the order
// given, each with its upload time in local time and its preview, download and print actions. A
// failing action shows "The uploaded correspondence could not open. " and the error; the library
// stays open.
class CorrespondenceLibraryDialog : public QDialog {
    Q_OBJECT

public:
    CorrespondenceLibraryDialog(QWidget *parent, QList<ProjectEventAttachment> attachments, const QString &reference,
                                CorrespondenceLibraryServices services);

    qsizetype rowCount() const { return m_attachments.size(); }
    QString rowTitle(qsizetype row) const;
    QString rowDetail(qsizetype row) const;
    QPushButton *previewButton(qsizetype row) const { return m_preview.value(row); }
    QToolButton *downloadButton(qsizetype row) const { return m_download.value(row); }
    QToolButton *printButton(qsizetype row) const { return m_print.value(row); }

    QCoro::Task<> previewCorrespondence(qsizetype row);
    QCoro::Task<> downloadCorrespondence(qsizetype row);
    QCoro::Task<> printCorrespondence(qsizetype row);

private:
    void showCorrespondenceError(const QString &message);

    QList<ProjectEventAttachment> m_attachments;
    CorrespondenceLibraryServices m_services;
    QList<QPushButton *> m_preview;
    QList<QToolButton *> m_download;
    QList<QToolButton *> m_print;
    QList<QString> m_titles;
    QList<QString> m_details;
};

// The PDF's pages one under the other, 980 x 760, with a print action and no save or share.
class CorrespondencePreviewDialog : public QDialog {
    Q_OBJECT

public:
    CorrespondencePreviewDialog(QWidget *parent, QByteArray bytes, QString fileName,
                                std::function<QCoro::Task<>(QByteArray, QString)> print);
    qsizetype pageCount() const { return m_pages; }
    QPushButton *printButton() const { return m_printButton; }

private:
    qsizetype m_pages = 0;
    QPushButton *m_printButton = nullptr;
};

// Opens the library over `parent`; with no attachments it shows `emptyMessage` as a transient
// message instead and opens nothing (answering null).
CorrespondenceLibraryDialog *showCorrespondenceLibrary(QWidget *parent,
                                                       const QList<ProjectEventAttachment> &attachments,
                                                       const QString &emptyMessage, const QString &reference,
                                                       CorrespondenceLibraryServices services);
CorrespondenceLibraryDialog *showCorrespondenceLibrary(QWidget *parent,
                                                       const QList<ProjectEventAttachment> &attachments,
                                                       const QString &emptyMessage, const QString &reference);

} // namespace pellorin::project_events
