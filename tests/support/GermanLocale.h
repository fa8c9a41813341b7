#pragma once

#include "support/TestSupport.h"

#include <QByteArray>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <clocale>
#include <cstdio>
#include <optional>

namespace tovik::test {

// A German default locale for Qt and for the C library: the program sets the person's locale,
// and the CSV must not follow it. Systems without a German C locale use the one the build
// compiled (tests/CMakeLists.txt), or get one compiled into a temporary folder when the locale
// sources are there (scripts/install-deps.sh installs them).
class ScopedGermanLocale final {
public:
    ScopedGermanLocale() : m_previousC(std::setlocale(LC_ALL, nullptr)) {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        if (std::setlocale(LC_ALL, "de_DE.UTF-8"))
            return;
#ifdef TOVIK_TEST_LOCALE_DIR
        m_locpath.emplace("LOCPATH", QByteArray(TOVIK_TEST_LOCALE_DIR));
        if (std::setlocale(LC_ALL, "de_DE.UTF-8"))
            return;
        m_locpath.reset();
#endif
        const QString localedef = QStandardPaths::findExecutable(QStringLiteral("localedef"));
        if (localedef.isEmpty() || !QFileInfo::exists(QStringLiteral("/usr/share/i18n/locales/de_DE")))
            return;
        m_folder.emplace();
        QProcess compile;
        compile.start(localedef,
                      {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                       QStringLiteral("UTF-8"), m_folder->filePath(QStringLiteral("de_DE.UTF-8"))});
        if (!compile.waitForFinished(60000) || compile.exitCode() != 0)
            return;
        m_locpath.emplace("LOCPATH", m_folder->path().toUtf8());
        std::setlocale(LC_ALL, "de_DE.UTF-8");
    }
    ~ScopedGermanLocale() {
        QLocale::setDefault(QLocale::c());
        m_locpath.reset();
        std::setlocale(LC_ALL, m_previousC.constData());
    }
    ScopedGermanLocale(const ScopedGermanLocale&) = delete;
    ScopedGermanLocale& operator=(const ScopedGermanLocale&) = delete;

    // True when printf-style formatting now writes a decimal comma.
    static bool cLibraryWritesComma() {
        char text[16];
        std::snprintf(text, sizeof text, "%.1f", 1.5);
        return qstrcmp(text, "1,5") == 0;
    }

private:
    QByteArray m_previousC;
    std::optional<QTemporaryDir> m_folder;
    std::optional<ScopedEnv> m_locpath;
};

} // namespace tovik::test
