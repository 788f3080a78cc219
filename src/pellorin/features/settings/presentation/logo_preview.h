#pragma once

#include <QByteArray>
#include <QPixmap>
#include <QWidget>

#include <optional>

namespace pellorin::settings {

// A 220 by 128 box showing the company logo fitted inside it, or "No company logo saved".
class LogoPreview : public QWidget {
    Q_OBJECT

public:
    explicit LogoPreview(QWidget *parent = nullptr);
    void setLogo(const std::optional<QByteArray> &bytes);
    bool showsLogo() const { return !m_pixmap.isNull(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_pixmap;
};

} // namespace pellorin::settings
