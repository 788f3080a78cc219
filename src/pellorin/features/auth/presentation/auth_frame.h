#pragma once

#include <optional>

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <QWidget>

class QScrollArea;
class QSpacerItem;
class QStackedLayout;
class QVBoxLayout;
class QHBoxLayout;

namespace pellorin::auth {

// The error or success notice the sign-in pages place inside their forms.
class AuthInlineMessage : public QLabel {
    Q_OBJECT

public:
    explicit AuthInlineMessage(QWidget *parent = nullptr);
    AuthInlineMessage(const QString &message, bool isError, QWidget *parent = nullptr);
    void setMessage(const QString &message, bool isError);
    // Shows the message, or hides the box when there is none.
    void showMessage(const std::optional<QString> &message, bool isError);
    // The message while the box is shown, otherwise none.
    std::optional<QString> shownMessage() const;
    QString message() const { return text(); }
    bool isError() const { return m_isError; }

private:
    bool m_isError = true;
};

// The frame shared by the sign-in, sign-up and password pages: on a wide window a brand panel
// beside the form card, otherwise (or when compact) a short brand statement above the same card.
// It adds no behaviour of its own.
class AuthFrame : public QWidget {
    Q_OBJECT

public:
    struct Options {
        QString title;
        QString subtitle;
        QWidget *form = nullptr;   // taken over by the frame
        QWidget *footer = nullptr; // taken over by the frame
        bool compact = false;
        QWidget *initialFocus = nullptr; // takes the focus when the page first shows
    };

    static constexpr int wideMinimumWidth = 1200;
    static constexpr int brandPanelMinimumHeight = 820;

    explicit AuthFrame(Options options, QWidget *parent = nullptr);

    bool isWideLayout() const { return m_wide; }
    // Padding around the wide layout's row (22, or 28 from 1440 wide).
    int widePadding() const { return m_widePadding; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *subtitleLabel() const { return m_subtitle; }
    QWidget *card() const { return m_card; }
    QScrollArea *brandScroll() const { return m_brandScroll; }
    QScrollArea *cardScroll() const { return m_cardScroll; }

    // The layout the frame uses at `width`.
    static bool usesWideLayout(int width, bool compact) { return !compact && width >= wideMinimumWidth; }
    static int paddingForWidth(int width) { return width >= 1440 ? 28 : 22; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyLayout(int width);
    // Centres the wide card in its column for the column's height. Only a change of the window
    // moves the card: a message that appears inside it grows it downwards, so the fields above the
    // message stay where the pointer is aimed.
    void placeWideCard();
    QWidget *buildCard(const Options &options);
    QWidget *buildBrandPanel();
    QWidget *buildStatementPanel();

    bool m_compact;
    QPointer<QWidget> m_initialFocus;
    bool m_focusGiven = false;
    bool m_wide = false;
    int m_widePadding = 22;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_widePage = nullptr;
    QHBoxLayout *m_wideRow = nullptr;
    QHBoxLayout *m_wideCardRow = nullptr;
    QVBoxLayout *m_wideCardColumn = nullptr;
    QSpacerItem *m_wideCardTop = nullptr;
    QWidget *m_narrowPage = nullptr;
    QVBoxLayout *m_narrowColumn = nullptr;
    QScrollArea *m_brandScroll = nullptr;
    QScrollArea *m_cardScroll = nullptr;
    QScrollArea *m_narrowScroll = nullptr;
    QWidget *m_card = nullptr;
    QWidget *m_strip = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
};

} // namespace pellorin::auth
