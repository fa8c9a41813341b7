/*
 * Builds the JSGF grammar text for a vocabulary. phrases() reduces each of the four word lists to
 * unique lower-case phrases of known words. commandGrammar() then writes one public <command>
 * rule, plus one rule for each list that is not empty, so the grammar refers only to rules it
 * defines.
 */
#include "platform/desktop/speech/SpeechGrammar.h"

#include <QRegularExpression>

namespace tovik::platform {

namespace {

// Each entry as its known words joined by blanks, without repeats, in the given order.
QStringList phrases(const QStringList& entries, const std::function<bool(const QString&)>& isKnown) {
    // Splits at runs of anything but letters, digits and apostrophes, so "Web-App!" gives "web"
    // and "app"; static so the pattern is compiled once.
    static const QRegularExpression separators(QStringLiteral("[^\\p{L}\\p{N}']+"));
    QStringList out;
    for (const QString& entry : entries) {
        QStringList words = entry.toLower().split(separators, Qt::SkipEmptyParts);
        words.removeIf([&](const QString& word) { return !isKnown(word); });
        const QString phrase = words.join(QLatin1Char(' '));
        // Repeats are compared after lower-casing and filtering, so "Mail" and "mail" yield one
        // phrase.
        if (!phrase.isEmpty() && !out.contains(phrase))
            out.append(phrase);
    }
    return out;
}

} // namespace

QByteArray commandGrammar(const SpeechVocabulary& vocabulary,
                          const std::function<bool(const QString&)>& isKnown) {
    const QStringList leading = phrases(vocabulary.leading, isKnown);
    const QStringList verbs = phrases(vocabulary.verbs, isKnown);
    const QStringList ignored = phrases(vocabulary.ignored, isKnown);
    const QStringList names = phrases(vocabulary.names, isKnown);
    // Leading and ignored words alone would make a command of nothing, so the result is empty.
    if (verbs.isEmpty() && names.isEmpty())
        return {};

    QStringList rules;
    const QString optionalIgnored = ignored.isEmpty() ? QString() : QStringLiteral(" [<ignored>]");
    QStringList alternatives;
    if (!names.isEmpty()) {
        const QString verb = verbs.isEmpty() ? QString() : QStringLiteral("[<verb>]");
        // trimmed() drops the leading blank left when there is no verb: names and ignored words
        // without verbs give "[<ignored>] <name> [<ignored>]".
        alternatives.append((verb + optionalIgnored + QStringLiteral(" <name>") + optionalIgnored).trimmed());
    }
    if (!verbs.isEmpty())
        alternatives.append(QStringLiteral("<verb>"));
    const QString optionalLeading = leading.isEmpty() ? QString() : QStringLiteral("[<leading>] ");
    // Example: leading {"hey"}, verbs {"open"}, names {"mail"}, nothing ignored gives "public
    // <command> = [<leading>] ([<verb>] <name> | <verb>);".
    rules.append(QStringLiteral("public <command> = %1(%2);")
                     .arg(optionalLeading, alternatives.join(QStringLiteral(" | "))));
    if (!leading.isEmpty())
        rules.append(QStringLiteral("<leading> = %1;").arg(leading.join(QStringLiteral(" | "))));
    if (!verbs.isEmpty())
        rules.append(QStringLiteral("<verb> = %1;").arg(verbs.join(QStringLiteral(" | "))));
    if (!ignored.isEmpty())
        rules.append(QStringLiteral("<ignored> = %1;").arg(ignored.join(QStringLiteral(" | "))));
    if (!names.isEmpty())
        rules.append(QStringLiteral("<name> = %1;").arg(names.join(QStringLiteral(" | "))));
    return QStringLiteral("#JSGF V1.0;\ngrammar commands;\n%1\n").arg(rules.join(QLatin1Char('\n'))).toUtf8();
}

} // namespace tovik::platform
