/*
 * Builds the service page's three buttons and hands each of their actions to the link's exchange
 * runner rather than performing it directly. Bridge and Auto send the collector's mode commands.
 * The update button reopens the link's port inside an exchange. It then posts the opening of the
 * firmware window to the event loop, so the window's exec runs only after that exchange's function
 * has returned, and with the address the page supplies at that moment.
 */
#include "firmwareservicebuttons.h"

#include "collectormode.h"
#include "link/link.h"
#include "link/operatorui.h"
#include "tflash.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>

namespace {

// The address used both for broadcasting and whenever the page has supplied no address function.
constexpr int broadcastAddress = 63;

}  // namespace

FirmwareServiceButtons::FirmwareServiceButtons(Link &link, OperatorUi &ui, TFlash &flash, QWidget *parent)
    : QWidget(parent), link_(link), ui_(ui), flash_(flash)
{
    Bridge = new QPushButton(QStringLiteral("Мост"));
    Bridge->setObjectName(QStringLiteral("Bridge"));
    Auto = new QPushButton(QStringLiteral("Авто"));
    Auto->setObjectName(QStringLiteral("Auto"));
    Button6 = new QPushButton(QStringLiteral("Перешить ПО"));
    Button6->setObjectName(QStringLiteral("Button6"));
    connect(Bridge, &QPushButton::clicked, this, &FirmwareServiceButtons::BridgeClick);
    connect(Auto, &QPushButton::clicked, this, &FirmwareServiceButtons::AutoClick);
    connect(Button6, &QPushButton::clicked, this, &FirmwareServiceButtons::Button6Click);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Bridge);
    layout->addWidget(Auto);
    layout->addWidget(Button6);
    for (QWidget *button : {Bridge, Auto, Button6})
        bindToLongExchanges(link_.exchanges(), button);
}

int FirmwareServiceButtons::address() const
{
    // The page's value is passed through without a range check.
    return busAddress ? busAddress() : broadcastAddress;
}

void FirmwareServiceButtons::BridgeClick()
{
    link_.exchanges().run([this] { sendBridgeMode(link_); }, {}, this);
}

void FirmwareServiceButtons::AutoClick()
{
    link_.exchanges().run([this] { sendAutoMode(link_); }, {}, this);
}

void FirmwareServiceButtons::Button6Click()
{
    // A fresh port for the update, reopened in its turn: never under an
    // exchange that runs. The window opens once the collector is free again,
    // so that its update can have it.
    link_.exchanges().run([this] {
        link_.reopenLink();
        // A zero-delay single shot defers the window to the event loop, so the exchange function
        // returns before exec is called and the window does not run inside it.
        QTimer::singleShot(0, this, &FirmwareServiceButtons::openFlashWindow);
    }, QStringLiteral("firmware window"), this);
}

void FirmwareServiceButtons::openFlashWindow()
{
    // Checked again at the deferred call, because the program may have begun closing, or an
    // earlier click may already have opened the window.
    if (link_.closing() || flash_.isVisible())
        return;
    const int num = address();
    // A non-broadcast address only draws an information message; the window still opens with that
    // address.
    if (num != broadcastAddress)
        ui_.message(QStringLiteral("Перешивка возможна только в широковещательном режиме!"),
                    QStringLiteral("Предупреждение!"), OperatorUi::Icon::Information);
    // The address must reach the window before exec, which returns only when the window is closed.
    flash_.setBusAddress(num);
    flash_.exec();
}
