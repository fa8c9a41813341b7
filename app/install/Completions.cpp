/*
 * Builds the tab-completion scripts from fixed text. The bash and fish scripts are glued together
 * from a head, the shared command list and a tail, while zsh's is one template with its own
 * described list. Each script is assembled once into a function-local static and handed out by
 * reference. completionScript and zshSiteFunction copy it and swap every "__CMD__" for the
 * command's name, and the installer writes the results and compares them with files on disk.
 */
#include "app/install/Completions.h"

namespace tovik::TovikCLI {

namespace {

// The commands the bash and fish scripts offer at the first word.
const char* const sharedCommandList =
    "launch close switch status log list add check agent-guide export import ports stop open version help "
    "completions";

// After replacement the function name "___CMD__" becomes "_" plus the name ("_tovik"), since only
// its last seven characters form the placeholder. At the first word both commands and workspace
// names are offered. Later words depend on the command in words[2], aliases included.
const char* const zshTemplate = R"ZSH(___CMD__() {
  local -a commands workspaces ports
  workspaces=(${(f)"$(command __CMD__ __names 2>/dev/null)"})
  # Case-insensitive, so "st" completes "Stomp".
  local -a insensitive
  insensitive=(-M 'm:{a-zA-Z}={A-Za-z}')
  commands=(
    'launch:Launch a workspace'
    'close:Stop its dev servers and close what it opened'
    'status:Show which workspaces are open'
    'switch:Close the other open workspaces, then launch one'
    'log:Time spent per workspace'
    'list:List workspaces'
    'add:Add a workspace for a folder'
    'check:Validate workspaces.json'
    'agent-guide:How to set up workspaces by editing the file (for AI agents)'
    'export:Save a workspace as a .tovik file'
    'import:Add a workspace from a .tovik file'
    'ports:List running dev servers'
    'stop:Stop whatever is listening on a port'
    'open:Show the Tovik Launcher popover'
    'version:Print the version'
    'help:Show help'
    'completions:Print a shell completion script'
  )

  if (( CURRENT == 2 )); then
    _describe -t commands 'command' commands
    _wanted workspaces expl 'workspace' compadd "${insensitive[@]}" -a workspaces
    return
  fi

  case $words[2] in
    launch|run|close|quit|switch|sw|export)
      (( CURRENT == 3 )) && _wanted workspaces expl 'workspace' compadd "${insensitive[@]}" -a workspaces
      ;;
    stop|kill)
      if (( CURRENT == 3 )); then
        ports=(pid ${(f)"$(command __CMD__ __ports 2>/dev/null)"})
        _wanted ports expl 'port' compadd -a ports
      fi
      ;;
    ports|running|ps) compadd -- --all ;;
    list|ls) compadd -- --json ;;
    log|time|history) compadd -- --week --csv ;;
    add|new) _path_files -/ ;;
    import) _files -g '*.tovik' ;;
    completions|completion) compadd zsh bash fish ;;
  esac
}
compdef ___CMD__ __CMD__)ZSH";

const char* const bashHead = R"BASH(# bash completion for __CMD__
___CMD__() {
    # The word as the shell will read it: quotes and backslashes taken away, nothing expanded.
    local typed=${COMP_WORDS[COMP_CWORD]} cur="" i c
    for (( i = 0; i < ${#typed}; i++ )); do
        c=${typed:i:1}
        case $c in
            \\) (( i++ )); cur+=${typed:i:1} ;;
            \'|\") ;;
            *) cur+=$c ;;
        esac
    done
    # Names match without regard to case, but only here: the person's own shell keeps its setting.
    local had_nocasematch=0
    shopt -q nocasematch && had_nocasematch=1
    shopt -s nocasematch 2>/dev/null
    local -a offered=()
    local word names=0
    if (( COMP_CWORD == 1 )); then
        offered=()BASH";

// Names are also offered at the first word. nocasematch is switched off again only if it was off
// before the function ran.
const char* const bashTail = R"BASH()
        names=1
    else
        case ${COMP_WORDS[1]} in
            launch|run|close|quit|switch|sw) names=1 ;;
            stop|kill)
                offered=(pid)
                while IFS= read -r word; do offered+=("$word"); done < <(command __CMD__ __ports 2>/dev/null)
                ;;
            completions) offered=(zsh bash fish) ;;
        esac
    fi
    # Names arrive separated by NUL bytes, so a name with a line break stays one candidate.
    if (( names )); then
        while IFS= read -r -d '' word; do offered+=("$word"); done < <(command __CMD__ __names -0 2>/dev/null)
    fi
    # Each word is compared as plain text (compgen -W would expand a name such as "$(...)"), and
    # goes in quoted as one literal word: a name holding ";" or "$(...)" must never run when the
    # completed line is entered.
    COMPREPLY=()
    for word in "${offered[@]}"; do
        if [[ -n $word && $word == "$cur"* ]]; then
            printf -v word '%q' "$word"
            COMPREPLY+=("$word")
        fi
    done
    (( had_nocasematch )) || shopt -u nocasematch
    return 0
}
complete -F ___CMD__ __CMD__)BASH";

// "-f" keeps file names out of every completion. The quote opened here is closed by the one
// fishTail starts with, so the command list becomes a single -a argument.
const char* const fishHead = "complete -c __CMD__ -f\n"
                             "complete -c __CMD__ -n '__fish_use_subcommand' -a '";

// fish runs the tool through these command substitutions each time completion is asked for, so
// names and ports are current; "pid" is offered beside the ports.
const char* const fishTail =
    "'\n"
    "complete -c __CMD__ -n '__fish_use_subcommand' -a '(command __CMD__ __names)' -d workspace\n"
    "complete -c __CMD__ -n '__fish_seen_subcommand_from launch run close quit switch sw' -a '(command "
    "__CMD__ __names)' -d workspace\n"
    "complete -c __CMD__ -n '__fish_seen_subcommand_from stop kill' -a '(command __CMD__ __ports) pid' -d "
    "port\n"
    "complete -c __CMD__ -n '__fish_seen_subcommand_from completions' -a 'zsh bash fish'";

// Replaces every occurrence, left to right without overlap: "___CMD__" with "tl" gives "_tl".
QString withName(QString script, const QString& name) {
    return script.replace(QLatin1String(commandPlaceholder), name);
}

} // namespace

// Built on first call; the installer tries the names in this order, so "tovik" comes first.
const QStringList& commandNames() {
    static const QStringList names{QStringLiteral("tovik"), QStringLiteral("tl")};
    return names;
}

const QString& zshCompletionScript() {
    static const QString script = QString::fromUtf8(zshTemplate);
    return script;
}

const QString& bashCompletionScript() {
    // Gives "offered=(launch close … completions)"; the list is ASCII, so reading it as Latin-1
    // changes nothing.
    static const QString script =
        QString::fromUtf8(bashHead) + QLatin1String(sharedCommandList) + QString::fromUtf8(bashTail);
    return script;
}

const QString& fishCompletionScript() {
    static const QString script =
        QString::fromUtf8(fishHead) + QLatin1String(sharedCommandList) + QString::fromUtf8(fishTail);
    return script;
}

// withName takes its script by value, so the cached statics are never altered.
QString completionScript(const QString& shell, const QString& name) {
    if (shell == QLatin1String("zsh"))
        return withName(zshCompletionScript(), name);
    if (shell == QLatin1String("bash"))
        return withName(bashCompletionScript(), name);
    if (shell == QLatin1String("fish"))
        return withName(fishCompletionScript(), name);
    return QString();
}

QString zshSiteFunction(const QString& name) {
    // Removal happens after the name is in place: for "tovik" the template's last line has become
    // "compdef _tovik tovik", exactly the text removed.
    QString function = withName(zshCompletionScript(), name);
    // zsh finds the file by its first line, so the function registers nothing itself; the last
    // line runs it for the words being completed.
    function.remove(QStringLiteral("compdef _%1 %1").arg(name));
    // For "tovik": "#compdef tovik", the function, then the line _tovik "$@".
    return QStringLiteral("#compdef %1\n%2\n_%1 \"$@\"\n").arg(name, function);
}

} // namespace tovik::TovikCLI
