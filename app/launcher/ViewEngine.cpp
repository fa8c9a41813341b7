#include "app/launcher/ViewEngine.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlNetworkAccessManagerFactory>
#include <QTimer>

#include <atomic>
#include <memory>

namespace tovik::ViewEngine {

namespace {

Q_LOGGING_CATEGORY(viewEngineLog, "com.dorvane.dozadazazevav.views")

std::atomic<quint64> refused{0};

// The answer to every request: an error, delivered after the caller has connected to it, as a
// real reply's would be. No byte leaves the process.
class RefusedReply final : public QNetworkReply {
public:
    RefusedReply(QNetworkAccessManager::Operation operation, const QNetworkRequest& request, QObject* parent)
        : QNetworkReply(parent) {
        setOperation(operation);
        setRequest(request);
        setUrl(request.url());
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        setError(QNetworkReply::ContentAccessDenied,
                 QStringLiteral("Tovik Launcher loads nothing from the network."));
        setFinished(true);
        QTimer::singleShot(0, this, [this] {
            Q_EMIT errorOccurred(QNetworkReply::ContentAccessDenied);
            Q_EMIT finished();
        });
    }

    void abort() override {}
    qint64 bytesAvailable() const override { return 0; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
};

class RefusingManager final : public QNetworkAccessManager {
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request, QIODevice*) override {
        ++refused;
        qCWarning(
            viewEngineLog, "Refused a request a view made for %s",
            qPrintable(request.url().toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery).left(200)));
        return new RefusedReply(operation, request, this);
    }
};

// Engines ask for a manager per thread that loads; each gets one that refuses.
class RefusingFactory final : public QQmlNetworkAccessManagerFactory {
public:
    QNetworkAccessManager* create(QObject* parent) override { return new RefusingManager(parent); }
};

// Qt's tool tip is one object per engine, made on first use; its text item guesses markup from
// the text. Made here, before any view asks for it, its text item shows text as it is.
void makeToolTipsPlain(QQmlEngine& engine) {
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport QtQuick.Controls\nItem { property var tip: ToolTip.toolTip }\n",
                      QUrl(QStringLiteral("qrc:/tovik/ViewEngine.qml")));
    const std::unique_ptr<QObject> item(component.create());
    QObject* tip = item ? item->property("tip").value<QObject*>() : nullptr;
    QObject* text = tip ? tip->property("contentItem").value<QObject*>() : nullptr;
    if (!text || text->metaObject()->indexOfProperty("textFormat") < 0 ||
        !text->setProperty("textFormat", int(Qt::PlainText)))
        qCWarning(viewEngineLog, "The shared tool tip has no text item to show plain text: %s",
                  qPrintable(component.errorString()));
}

} // namespace

void prepare(QQmlEngine& engine) {
    static RefusingFactory factory;
    engine.setNetworkAccessManagerFactory(&factory);
    makeToolTipsPlain(engine);
}

quint64 refusedRequests() {
    return refused.load();
}

} // namespace tovik::ViewEngine
