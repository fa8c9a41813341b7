#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

namespace tovik {

// The About tab's texts: the product's name, its version as the build made it, and its web site.
class AboutInfo final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString productName READ productName CONSTANT)
    Q_PROPERTY(QString versionLine READ versionLine CONSTANT)
    Q_PROPERTY(QString websiteTitle READ websiteTitle CONSTANT)
    Q_PROPERTY(QString websiteUrl READ websiteUrl CONSTANT)

public:
    static const QString versionKey;
    static const QString buildKey;

    // "<version> (<build>)" from the constants under versionKey and buildKey; a part that is
    // missing or not text reads "?".
    static QString versionText(const QVariantMap& constants);
    // The version and build compiled into this program.
    static QVariantMap buildConstants();

    explicit AboutInfo(QVariantMap constants = buildConstants(), QObject* parent = nullptr);

    QString productName() const { return QStringLiteral("Tovik Launcher 2"); }
    QString versionLine() const { return QStringLiteral("Version ") + versionText(m_constants); }
    QString websiteTitle() const { return QStringLiteral("tovik.dorvane.com"); }
    QString websiteUrl() const { return QStringLiteral("https://tovik.dorvane.com"); }

    // Opens the web site in the default browser.
    Q_INVOKABLE void openWebsite() const;

private:
    QVariantMap m_constants;
};

} // namespace tovik
