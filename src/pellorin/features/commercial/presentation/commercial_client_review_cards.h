#pragma once

#include "model/commercial/domain/commercial_document.h"
#include "model/commercial/domain/commercial_totals.h"
#include "model/company/domain/programme_title_defaults.h"
#include "model/projects/domain/project.h"
#include "shared/kit/buttons.h"

#include <QColor>
#include <QDateTime>
#include <QCoroTask>
#include <QFrame>
#include <QFuture>
#include <QHash>
#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QBoxLayout;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace pellorin {
class PictureButton;
} // namespace pellorin

namespace pellorin::commercial {

// The views the client review page is made of. Each shows what it is given and keeps no state of
// its own beyond its inputs; an input hands the client's change to the page, which writes it into
// the line and keeps it there across rebuilds. Everything the other side wrote is shown as plain
// text. Narrow means a width below 720.

namespace review_cards {

inline constexpr int narrowBelow = 720;

// The response's colour word and value ("Green - Approved") and its colour; the response is read
// as one of the six first, so anything else is "Pending".
QString ragLabel(const QString &response);
QColor ragColour(const QString &response);

// The page's one style sheet for the inputs, the breakdown table and the photo badge: each card's
// response list is coloured by its "rag" property ("green", "amber", "red").
QString styleSheet();

// The count line of a line's evidence: "1 photo attached", "3 photos attached".
QString photoCountText(int count);

} // namespace review_cards

// A rounded box with a fill and a one-pixel border.
class ClientReviewBox : public QFrame {
    Q_OBJECT

public:
    ClientReviewBox(QColor fill, QColor border, int radius = 12, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fill;
    QColor m_border;
    int m_radius;
};

// Plain text in the review's type: a pixel size, heavy or regular, a colour.
QLabel *clientReviewText(const QString &text, int pixelSize, bool heavy, QColor colour, bool wrap = true);

// The dark header: logo, "Client Review Financial Statement", the project, its site and week, the
// "Download PDF" button and, when totals are given, the four headline figures.
class ClientReviewHeader : public ClientReviewBox {
    Q_OBJECT

public:
    ClientReviewHeader(const Project &project, const std::optional<CommercialTotals> &totals,
                       const ProgrammeTitleDefaults &defaults, bool narrow, const QDateTime &now,
                       QWidget *parent = nullptr);
    QPushButton *downloadButton() const { return m_download; }

Q_SIGNALS:
    void downloadRequested();

private:
    QPushButton *m_download;
};

// The company logo fitted in a dark box, or the company name ("Pellorin" when blank).
QWidget *clientReviewLogo(const ProgrammeTitleDefaults &defaults, bool narrow);
// A band tinted with `colour`: the symbol, the title and the message.
QWidget *clientReviewNotice(const QString &symbol, const QString &title, const QString &message, QColor colour);
// "Produced with Pellorin".
QWidget *pellorinFooterNote();

// The evidence photos' tiles of one page, each decoded once however often the cards are built
// (a resize across the narrow width, a submission) and on a worker, not the page's thread;
// remembered by the reference's own text. A picture that cannot be shown is remembered as a null
// image.
class ClientReviewPhotoTiles {
public:
    // The tile of `reference`, its decoding started the first time it is asked for.
    QFuture<QImage> tile(const QString &reference, const QByteArray &bytes);
    int decodes() const { return m_decodes; }

private:
    QHash<QString, QFuture<QImage>> m_tiles;
    int m_decodes = 0;
};

class ClientReviewLineCard;
struct ClientReviewCardContext {
    QString projectId;
    QString token;
    bool narrow = false;
    // A change the client made to the line of `section` ("provisional" or "variation") and id.
    std::function<void(const QString &section, qint64 lineId, std::function<void(CommercialLine &)> change)> edit;
    // Opens a breakdown file of the line.
    std::function<void(QWidget *from, CommercialAttachment attachment)> openAttachment;
    // Where the photo tiles are remembered; none: each card decodes its own.
    std::shared_ptr<ClientReviewPhotoTiles> photoTiles;
};

// One register: its accent bar, title and subtitle, and a card per line. A line's card is built
// only when asked for (the page asks for those in or near its view); until then a placeholder of
// about the card's height holds its place. A built card is kept for good: set aside (hidden, its
// placeholder holding its last height) while far from the view, so a change of width does not lay
// it out, and shown again as it comes near.
class ClientReviewSection : public ClientReviewBox {
    Q_OBJECT

public:
    ClientReviewSection(const QString &title, const QString &subtitle, QList<CommercialLine> lines, QColor accent,
                        const QString &section, ClientReviewCardContext context, QWidget *parent = nullptr);
    ~ClientReviewSection() override;

    qsizetype lineCount() const;
    qint64 lineId(qsizetype index) const;
    // The card of the line at `index`, built now if it was not yet, shown if it was set aside.
    ClientReviewLineCard *card(qsizetype index);
    // Whether the card is built and in its place (not set aside).
    bool isShown(qsizetype index) const;
    // Hides the card, its placeholder holding its height; nothing for a card not shown.
    void setAside(qsizetype index);
    // Where the line at `index` sits in this section, its card's or its placeholder's place.
    QRect placeOf(qsizetype index) const;
    // The height the card of the line at `index` is expected to take at the current width.
    int expectedHeight(qsizetype index) const;
    // Lays every built card out for the width and sizes the placeholders to match.
    void setNarrow(bool narrow);

private:
    struct Slot;
    ClientReviewCardContext m_context;
    QString m_section;
    QVBoxLayout *m_cards = nullptr;
    QList<Slot *> m_slots;
};

// A file of an issued breakdown: its name with a PDF or picture symbol; pressing it asks `open`.
class ClientBreakdownAttachmentButton : public PellorinButton {
    Q_OBJECT

public:
    ClientBreakdownAttachmentButton(CommercialAttachment attachment,
                                    std::function<void(QWidget *, CommercialAttachment)> open,
                                    QWidget *parent = nullptr);

private:
    CommercialAttachment m_attachment;
};

// One evidence photo, decoded once at its tile's size (a picture too large or unreadable shows the
// broken-picture panel); a click opens the zoomable preview.
class CommercialClientPhotoTile : public ClientReviewBox {
    Q_OBJECT

public:
    CommercialClientPhotoTile(QByteArray bytes, QString caption, QWidget *parent = nullptr);
    // The same with its tile decoded elsewhere (a null image: the broken-picture panel); until the
    // decoding ends the tile holds a plain face of its size.
    CommercialClientPhotoTile(QByteArray bytes, QString caption, QFuture<QImage> tile, QWidget *parent = nullptr);
    // Whether the picture is decoded and shown.
    bool isShown() const { return m_shown; }
    bool isDecoded() const { return m_decoded; }
    QString caption() const { return m_caption; }
    // What a click does: the preview dialog, or null for a picture the tile could not show.
    QDialog *preview();

Q_SIGNALS:
    void decoded();

private:
    CommercialClientPhotoTile(QByteArray bytes, QString caption, QWidget *parent, int);
    void showTile(const QImage &tile);
    QCoro::Task<> showWhenDecoded(QFuture<QImage> decoding);

    QByteArray m_bytes;
    QString m_caption;
    PictureButton *m_picture = nullptr;
    bool m_shown = false;
    bool m_decoded = false;
};

// One line: identity, money chips, its history, breakdown and evidence panels, and the client's
// comment and response.
class ClientReviewLineCard : public QFrame {
    Q_OBJECT

public:
    ClientReviewLineCard(const CommercialLine &line, const QString &section, const ClientReviewCardContext &context,
                         QWidget *parent = nullptr);
    QPlainTextEdit *commentInput() const { return m_comment; }
    QComboBox *responseInput() const { return m_response; }
    // Lays the card out for the width: its parts stacked when narrow, side by side otherwise.
    void setNarrow(bool narrow);
    // The height a card of `line` is expected to take before it is built.
    static int expectedHeight(const CommercialLine &line, bool narrow);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void styleResponse(const QString &response);

    bool m_flagged;
    bool m_narrow = false;
    QBoxLayout *m_top = nullptr;    // identity and money chips
    QBoxLayout *m_inputs = nullptr; // comment and response
    QWidget *m_chips = nullptr;
    QWidget *m_responseBox = nullptr;
    QWidget *m_identity = nullptr;
    QWidget *m_commentBox = nullptr;
    QPlainTextEdit *m_comment;
    QComboBox *m_response;
};

} // namespace pellorin::commercial
