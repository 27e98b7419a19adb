/*
 * Hosts the GSM settings web page and ties it to a GsmExchange. The tab sets itself as the
 * exchange's page and clears that on destruction. It creates the browser on the first visible show
 * and turns the page's special navigations into read and write jobs queued on the link. Page
 * access goes through injected scripts. Clicks and value writes do not wait, while GetPageValue
 * runs a local event loop until the script answers, the time runs out or the program closes. The
 * write action is enabled only while the exchange reports settings shown.
 */
#include "gsmsettingstab.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QGridLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWebEngineView>
#include <memory>

#include "gsm/gsmexchange.h"
#include "gsm/gsmlink.h"
#include "gsm/navigation.h"
#include "gsm/zevwebpage.h"
#include "resources/resources.h"

namespace {

// A text as a script string literal; JSON quoting is valid script.
QString scriptString(const QString &text)
{
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // The array brackets are cut off, leaving the quoted string; for example, a"b becomes "a\"b".
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

QString elementScript(const QString &id, const QString &body)
{
    // A missing element makes the script return an empty string instead of failing.
    return QStringLiteral("(function(e){ if (!e) return ''; %1 })(document.getElementById(%2));")
        .arg(body, scriptString(id));
}

}  // namespace

GsmSettingsTab::GsmSettingsTab(GsmExchange *exchange, bool serviceMode, QWidget *parent)
    : QWidget(parent), exchange_(exchange), serviceMode_(serviceMode)
{
    resources::init();

    auto *toolBar = new QToolBar(QStringLiteral("Настройки"), this);
    toolBar->setObjectName(QStringLiteral("spSkinToolBar3"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    WriteS = toolBar->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Записать настройки"));
    WriteS->setObjectName(QStringLiteral("WriteS"));
    WriteS->setToolTip(QStringLiteral("Записать настройки в систему"));
    refreshZEV = toolBar->addAction(style()->standardIcon(QStyle::SP_BrowserReload), QStringLiteral("Считать настройки"));
    refreshZEV->setObjectName(QStringLiteral("refreshZEV"));
    refreshZEV->setToolTip(QStringLiteral("Еще раз считать настройки из системы"));
    toolBar->addSeparator();
    connect(WriteS, &QAction::triggered, this, &GsmSettingsTab::WriteSClick);
    // Writing compares with the module's settings: only while they are shown.
    WriteS->setEnabled(exchange_->settingsShown());
    // The listener captures this; the destructor replaces it with an empty one, so the exchange
    // never calls into a destroyed tab.
    exchange_->onShownChanged([this](bool shown) { WriteS->setEnabled(shown); });
    connect(refreshZEV, &QAction::triggered, this, &GsmSettingsTab::refreshZEVClick);
    // Reading or writing the settings would wait behind a long exchange of
    // another window, or repeat the write that runs.
    if (ExchangeQueue *exchanges = exchange_->link().exchanges())
        bindToLongExchanges(*exchanges, toolBar);

    // The browser and the loading button share one cell; the button stays on top.
    area_ = new QWidget(this);
    auto *grid = new QGridLayout(area_);
    grid->setContentsMargins(0, 0, 0, 0);
    Loading = new QPushButton(QStringLiteral("Загрузка..."), area_);
    Loading->setObjectName(QStringLiteral("Loading"));
    grid->addWidget(Loading, 0, 0, Qt::AlignCenter);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(area_, 1);

    exchange_->setPage(this);
}

GsmSettingsTab::~GsmSettingsTab()
{
    // The page is cleared only when this tab is still the exchange's page, so a page set by
    // another owner is left alone.
    if (exchange_->page() == this)
        exchange_->setPage(nullptr);
    exchange_->onShownChanged({});
}

void GsmSettingsTab::prepareApplication()
{
    // Qt needs this attribute set before the application object is created for web views to share
    // contexts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

QUrl GsmSettingsTab::pageAddress()
{
    return QUrl(QStringLiteral("qrc:/HTML/zevonline"));
}

QWidget *GsmSettingsTab::loadingIndicator() const
{
    return Loading;
}

void GsmSettingsTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Not from inside the show event: a read may wait for the collector.
    if (!event->spontaneous())
        QTimer::singleShot(0, this, &GsmSettingsTab::zevTabShown);
}

void GsmSettingsTab::zevTabShown()
{
    // The tab may have been hidden again before the queued call ran.
    if (!isVisible())
        return;
    // The first visible show creates and loads the browser. Later shows only read again when no
    // settings are shown.
    if (!PageNavigated) {
        PageNavigated = true;
        createBrowser();
        Browser->setFocus();
        Browser->setUrl(pageAddress());
    } else {
        Browser->setFocus();
        if (!exchange_->settingsShown())
            refreshZEVClick();
    }
}

void GsmSettingsTab::createBrowser()
{
    Browser = new QWebEngineView(area_);
    Browser->setObjectName(QStringLiteral("Browser"));
    page_ = new ZevWebPage(
        [this](const QUrl &url, QWebEnginePage::NavigationType type, bool isMainFrame) {
            return BrowserBeforeNavigate2(url, type, isMainFrame);
        },
        Browser);
    Browser->setPage(page_);
    connect(page_, &QWebEnginePage::loadFinished, this, &GsmSettingsTab::loadFinished);
    // A crashed page comes back with the settings already received.
    connect(page_, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status) {
                if (status != QWebEnginePage::NormalTerminationStatus)
                    QTimer::singleShot(0, Browser, [this] { Browser->reload(); });
            });
    static_cast<QGridLayout *>(area_->layout())->addWidget(Browser, 0, 0);
    // Raised again because the browser was added to the same cell after it.
    Loading->raise();
}

bool GsmSettingsTab::BrowserBeforeNavigate2(const QUrl &url, QWebEnginePage::NavigationType type, bool isMainFrame)
{
    // The requests run from the event loop, not inside the engine's question.
    switch (classifyNavigation(url)) {
    case PageNavigation::Write:
        QTimer::singleShot(0, this, &GsmSettingsTab::WriteSClick);
        return false;
    case PageNavigation::Connect:
        return false;
    case PageNavigation::Sync:
        QTimer::singleShot(0, this, &GsmSettingsTab::refreshZEVClick);
        return false;
    case PageNavigation::Allow:
        return true;
    case PageNavigation::External:
        if (type == QWebEnginePage::NavigationTypeLinkClicked && isMainFrame)
            QDesktopServices::openUrl(url);
        return false;
    case PageNavigation::Refuse:
        return false;
    }
    return false;
}

void GsmSettingsTab::loadFinished(bool ok)
{
    // A cancelled navigation ("write()" and the like) also ends here, failed.
    if (!ok)
        return;
    // Some addresses (about:blank) load without being asked about: the
    // settings page is the only thing this browser shows.
    if (page_->url().adjusted(QUrl::RemoveFragment) != pageAddress()) {
        // The fragment is ignored, so in-page anchors do not force a reload.
        page_->setUrl(pageAddress());
        return;
    }
    // BrowserDocumentComplete may ask for a read; BrowserDownloadComplete then fills the page when
    // valid settings are already shown.
    BrowserDocumentComplete();
    BrowserDownloadComplete();
}

void GsmSettingsTab::BrowserDocumentComplete()
{
    PageLoaded = true;
    Loading->hide();
    emit pageReady();
    // A read is asked for only when the stored settings do not check out, so a reloaded page
    // reuses those already received.
    if (!exchange_->settingsValid())
        refreshZEVClick();
}

void GsmSettingsTab::BrowserDownloadComplete()
{
    if (exchange_->settingsShown() && exchange_->settingsValid()) {
        ClickPageElement(QStringLiteral("goonline"));
        SetPageValue(QStringLiteral("gsmSetup"), exchange_->settings());
    }
}

void GsmSettingsTab::refreshZEVClick()
{
    // A second read asked for while one waits would repeat it.
    exchange_->link().runExchange([this] { exchange_->requestSettings(serviceMode_); }, QStringLiteral("gsm read"), this);
}

void GsmSettingsTab::WriteSClick()
{
    // As a long exchange it keeps the bound controls off until the write ends, and its key drops a
    // second press meanwhile.
    exchange_->link().runExchange([this] { exchange_->writeFromPage(); }, QStringLiteral("gsm write"), this,
                                  ExchangeQueue::Span::Long);
}

void GsmSettingsTab::ClickPageElement(const QString &id)
{
    // Browser and page_ are created together, so checking Browser also guards page_.
    if (Browser)
        page_->runJavaScript(elementScript(id, QStringLiteral("e.click(); return '';")));
}

void GsmSettingsTab::SetPageValue(const QString &id, const QString &text)
{
    if (Browser)
        page_->runJavaScript(
            elementScript(id, QStringLiteral("e.value = %1; e.click(); return '';").arg(scriptString(text))));
}

QString GsmSettingsTab::GetPageValue(const QString &id)
{
    return runPageScript(elementScript(id, QStringLiteral("return e.value === undefined ? '' : String(e.value);")))
        .toString();
}

QVariant GsmSettingsTab::runPageScript(const QString &script)
{
    if (!Browser)
        return {};
    struct Answer
    {
        bool done = false;
        QVariant value;
        // A QPointer, because a late answer can arrive after this call has returned and the loop
        // is gone.
        QPointer<QEventLoop> loop;
    };
    // Shared, so the callback can still write into it after the wait has ended.
    auto answer = std::make_shared<Answer>();
    QEventLoop loop;
    answer->loop = &loop;
    page_->runJavaScript(script, [answer](const QVariant &value) {
        answer->value = value;
        answer->done = true;
        if (answer->loop)
            answer->loop->quit();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Polls the closing state every 10 ms, since nothing signals closing to this loop.
    QTimer watch;
    connect(&watch, &QTimer::timeout, &loop, [&] {
        if (exchange_->closing())
            loop.quit();
    });
    deadline.start(exchange_->timings().pageScriptMs);
    watch.start(10);
    // The loop is skipped when the answer is already in or the program is closing.
    if (!answer->done && !exchange_->closing())
        loop.exec();
    // A timeout or closing gives an invalid QVariant, which GetPageValue turns into an empty
    // string.
    return answer->done ? answer->value : QVariant();
}
