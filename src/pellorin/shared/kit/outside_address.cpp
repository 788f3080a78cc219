/*
 * Tries to open an address through the given opener, or through the platform when none is given,
 * and falls back to the clipboard and a message. A blank address, a refusal and a standard
 * exception all lead to that one fallback.
 */
#include "shared/kit/outside_address.h"

#include "core/platform/app_settings.h"
#include "shared/kit/transient_message.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>

namespace pellorin {

namespace detail {

QString outsideAddressFailure(const QString &address) {
    return QStringLiteral("Pellorin could not open %1 in your browser. The address is copied: paste it into your "
                          "browser.")
        .arg(address);
}

} // namespace detail

QCoro::Task<bool> openOutsideAddress(QWidget *screen, QString address, OutsideAddressOpener opener) {
    // The screen can be destroyed while the opener is awaited; the guard then turns null and the
    // fallback is skipped, clipboard included.
    QPointer<QWidget> guard(screen);
    bool opened = false;
    if (!address.trimmed().isEmpty()) {
        try {
            auto open = opener ? opener(address) : openExternalUrl(address);
            opened = co_await std::move(open);
        } catch (const std::exception &) {
            opened = false; // not an address the platform can open
        }
    }
    if (!opened && guard) {
        if (QClipboard *clipboard = QGuiApplication::clipboard()) {
            clipboard->setText(address);
        }
        showTransientMessage(guard, detail::outsideAddressFailure(address), std::chrono::seconds(8));
    }
    co_return opened;
}

} // namespace pellorin
