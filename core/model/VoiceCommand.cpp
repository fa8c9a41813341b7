/*
 * Turns a speech transcript into a VoiceCommand and matches its reference against workspace names.
 * parse splits the lower-cased transcript into words and drops leading fillers. It reads one
 * optional verb as the action and joins what is left, minus ignored words, into the reference.
 * vocabulary exposes the same word lists, so a recogniser hears exactly what parse understands.
 * match reduces the reference and the names to runs of letters and digits and scores them by
 * character edit distance.
 */
#include "core/model/VoiceCommand.h"

#include "core/common/Text.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <vector>

namespace tovik {

namespace {

// Letters, marks and digits make words; everything else (blanks, punctuation, hyphens,
// apostrophes, symbols) only separates them.
bool isWordCodePoint(char32_t c) {
    // Only these Unicode categories count as word characters. Punctuation, separators, symbols,
    // control and unassigned code points, and lone surrogates all fall to the default and split
    // words.
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

// f(code point, UTF-16 index, UTF-16 length); a lone surrogate is a code point of its own and
// no letter, so broken text still splits instead of being dropped whole.
template <typename F>
void forEachCodePoint(const QString& text, F f) {
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text.at(i);
        // Only a high surrogate directly followed by a low one is joined. The length argument lets
        // callers copy exactly the UTF-16 units of the code point.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            f(QChar::surrogateToUcs4(c, text.at(i + 1)), i, qsizetype(2));
            i += 2;
        } else {
            f(char32_t(c.unicode()), i, qsizetype(1));
            ++i;
        }
    }
}

QStringList words(const QString& text) {
    QStringList out;
    qsizetype start = -1;
    // start is -1 outside a word, and a word ends at the first separator. So "web-app!" gives
    // "web" and "app", and runs of separators yield no empty words.
    forEachCodePoint(text, [&](char32_t c, qsizetype at, qsizetype) {
        const bool inWord = isWordCodePoint(c);
        if (inWord && start < 0) {
            start = at;
        } else if (!inWord && start >= 0) {
            out.append(text.mid(start, at - start));
            start = -1;
        }
    });
    if (start >= 0)
        out.append(text.mid(start));
    return out;
}

constexpr std::array fillers{"tovik", "hey", "ok", "okay", "please"};
constexpr std::array closeVerbs{"close", "quit", "stop"};
constexpr std::array launchVerbs{"launch", "open", "start", "run"};
constexpr std::array droppedWords{"the", "workspace", "project", "please"};

template <size_t N>
bool isOneOf(const QString& word, const std::array<const char*, N>& list) {
    return std::any_of(list.begin(), list.end(),
                       [&](const char* w) { return text::canonicallyEqual(word, QLatin1String(w)); });
}

template <size_t N>
void appendAll(QStringList& out, const std::array<const char*, N>& list) {
    for (const char* word : list)
        out.append(QString::fromLatin1(word));
}

bool isFiller(const QString& word) {
    return isOneOf(word, fillers);
}
bool isCloseVerb(const QString& word) {
    return isOneOf(word, closeVerbs);
}
bool isLaunchVerb(const QString& word) {
    return isOneOf(word, launchVerbs);
}
bool isDroppedWord(const QString& word) {
    return isOneOf(word, droppedWords);
}

// Lower case with everything but letters, marks and digits removed, so "Web-App" and "web app"
// become the same run of characters; composed canonically so that equal characters are equal
// strings.
QStringList normalisedCharacters(const QString& text) {
    QString kept;
    const QString lower = text::lowercased(text);
    forEachCodePoint(lower, [&](char32_t c, qsizetype at, qsizetype length) {
        if (isWordCodePoint(c))
            kept.append(QStringView(lower).mid(at, length));
    });
    // The result is a list rather than a string, so editDistance counts one edit per character as
    // text::characters splits them, not one per UTF-16 unit.
    return text::characters(text::canonical(kept));
}

// Levenshtein distance over two rolling rows: previous holds row i-1 and current holds row i, and
// after the final swap previous is the last row. For "kitten" against "sitting" it gives 3. Time
// is the product of the two lengths, and memory is one row of b.
qsizetype editDistance(const QStringList& a, const QStringList& b) {
    std::vector<qsizetype> previous(b.size() + 1);
    std::vector<qsizetype> current(b.size() + 1);
    for (qsizetype j = 0; j <= b.size(); ++j)
        previous[j] = j;
    for (qsizetype i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const qsizetype replace = previous[j - 1] + (a.at(i - 1) == b.at(j - 1) ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, replace});
        }
        std::swap(previous, current);
    }
    return previous[b.size()];
}

double similarity(const QStringList& q, const QStringList& n) {
    if (q.isEmpty() || n.isEmpty())
        return 0;
    const double d = static_cast<double>(editDistance(q, n));
    // Distance is scaled by the longer list: "musik" against "music" is 1 edit over 5, giving 0.8.
    double s = 1 - d / static_cast<double>(std::max(q.size(), n.size()));
    // A short spoken reference inside a long name ("music" for "Music Production") is still a
    // likely meaning even though most of the name is missing from it.
    if (q.size() >= 4 && std::search(n.cbegin(), n.cend(), q.cbegin(), q.cend()) != n.cend()) {
        // For "music" inside "musicproduction" the plain score is 1 - 10/15 ≈ 0.33, while this
        // floor is 5*0.3/15 + 0.7 = 0.8. The floor always lies above 0.7, so any contained
        // reference of four or more characters clears match's 0.6 threshold.
        const double c = (static_cast<double>(q.size()) * 0.3) / static_cast<double>(n.size()) + 0.7;
        if (s <= c)
            s = c;
    }
    return s;
}

} // namespace

VoiceCommand VoiceCommand::parse(const QString& transcript) {
    QStringList remaining = words(text::lowercased(transcript));
    // Every leading filler goes, so "hey tovik please open web" starts at "open". Fillers later in
    // the sentence stay.
    while (!remaining.isEmpty() && isFiller(remaining.first()))
        remaining.removeFirst();

    VoiceCommand command;
    // Only the first remaining word can be a verb. A launch verb is removed but leaves the default
    // Launch action, and any other first word stays in the reference.
    if (!remaining.isEmpty()) {
        const QString& first = remaining.first();
        if (text::canonicallyEqual(first, QLatin1String("switch"))) {
            remaining.removeFirst();
            // "to" is dropped only right after "switch", so "switch web" and "switch to web" both
            // name "web".
            if (!remaining.isEmpty() && text::canonicallyEqual(remaining.first(), QLatin1String("to")))
                remaining.removeFirst();
            command.action = Action::SwitchTo;
        } else if (isCloseVerb(first)) {
            remaining.removeFirst();
            command.action = Action::Close;
        } else if (isLaunchVerb(first)) {
            remaining.removeFirst();
        }
    }

    QStringList kept = remaining;
    // Dropped words go wherever they stand: "open the web project" names "web".
    kept.removeIf(isDroppedWord);
    // "open the project" names a workspace called "The Project" rather than nothing at all.
    command.reference = (kept.isEmpty() ? remaining : kept).join(QLatin1Char(' '));
    return command;
}

VoiceCommand::Vocabulary VoiceCommand::vocabulary() {
    Vocabulary vocabulary;
    appendAll(vocabulary.leading, fillers);
    appendAll(vocabulary.verbs, launchVerbs);
    appendAll(vocabulary.verbs, closeVerbs);
    vocabulary.verbs.append(QStringLiteral("switch to"));
    vocabulary.verbs.append(QStringLiteral("switch"));
    appendAll(vocabulary.ignored, droppedWords);
    return vocabulary;
}

VoiceCommand::Match VoiceCommand::match(const QString& reference, const QList<tovik::Workspace>& workspaces) {
    const QStringList q = normalisedCharacters(reference);
    // An empty reference, as after "close" alone or a reference of only punctuation, matches
    // nothing.
    if (q.isEmpty())
        return {Match::None{}};

    struct Scored {
        const tovik::Workspace* workspace;
        double similarity;
    };
    QList<Scored> kept;
    for (const tovik::Workspace& w : workspaces) {
        const double s = similarity(q, normalisedCharacters(w.name));
        if (s >= 0.6)
            kept.append({&w, s});
    }
    // The sort is stable, so workspaces with equal scores keep the order of the input list.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Scored& a, const Scored& b) { return a.similarity > b.similarity; });

    if (kept.isEmpty())
        return {Match::None{}};
    // One workspace is returned when it is alone or leads the next by at least 0.15. Scores of
    // 0.95 and 0.7 pick the first; scores of 0.9 and 0.8 give candidates, at most the top four.
    if (kept.size() == 1 || kept.at(0).similarity - kept.at(1).similarity >= 0.15)
        return {Match::Workspace{*kept.first().workspace}};
    Match::Candidates candidates;
    for (qsizetype i = 0; i < std::min<qsizetype>(kept.size(), 4); ++i)
        candidates.workspaces.append(*kept.at(i).workspace);
    return {candidates};
}

} // namespace tovik
