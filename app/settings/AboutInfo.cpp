/*
 * Builds the About tab's version line from a map of constants, by default the version and build
 * compiled in, and opens the web site when asked.
 */
#include "app/settings/AboutInfo.h"

#include <QDesktopServices>
#include <QUrl>

namespace tovik {

namespace {

QString textOr(const QVariant& value) {
    // Only a value stored as QString counts: a missing key or a number both read "?", so a map
    // holding only version "1.0" gives "1.0 (?)".
    return value.typeId() == QMetaType::QString ? value.toString() : QStringLiteral("?");
}

} // namespace

const QString AboutInfo::versionKey = QStringLiteral("version");
const QString AboutInfo::buildKey = QStringLiteral("build");

QString AboutInfo::versionText(const QVariantMap& constants) {
    return textOr(constants.value(versionKey)) + QStringLiteral(" (") + textOr(constants.value(buildKey)) +
           QLatin1Char(')');
}

QVariantMap AboutInfo::buildConstants() {
    return {{versionKey, QStringLiteral(TOVIK_VERSION)}, {buildKey, QStringLiteral(TOVIK_BUILD_NUMBER)}};
}

AboutInfo::AboutInfo(QVariantMap constants, QObject* parent)
    : QObject(parent), m_constants(std::move(constants)) {}

void AboutInfo::openWebsite() const {
    QDesktopServices::openUrl(QUrl(websiteUrl()));
}

} // namespace tovik
