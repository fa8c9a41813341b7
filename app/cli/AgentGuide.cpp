/*
 * Builds the guide that scripts and AI agents read before editing the workspaces file. The guide
 * has three parts: a fixed header, the JSON file's local path as the store reports it (passed
 * through abbreviatingWithTilde), and a fixed body. The body holds the editing rules, the field
 * and condition tables, the recipes and the other commands. The text is split into two raw
 * literals only so the path can be spliced between them. agentGuideText is the only entry point,
 * and it asks a WorkspaceStore for nothing but the file's location.
 */
#include "app/cli/ToolFormatting.h"
#include "app/cli/TovikCLI.h"

#include "core/model/WorkspaceStore.h"

namespace tovik::TovikCLI {

namespace {

// The header ends after four spaces of indentation with no line break, so the path appended after
// it reads as an indented Markdown code block. The GUIDE delimiter lets the text hold quotes and
// parentheses without ending the literal.
const char* const guideHeader = R"GUIDE(# Tovik Launcher: setting up workspaces (for AI agents and scripts)

A workspace is a named list of steps that run top to bottom when it is launched: open apps,
files and folders, run commands, start dev servers, switch sound devices. Closing it stops its
dev servers and closes the windows it opened.

All workspaces live in one JSON file:

    )GUIDE";

// The body opens with a blank line, which ends the path's code block before the first heading.
// Every table and recipe below is literal text, so a new step kind, condition or field shows up
// here only when it is written in by hand.
const char* const guideBody = R"GUIDE(

## Rules

- Edit the file directly. Tovik Launcher can be running: it notices the change
  within about two seconds and loads it, and it never saves over your edit.
- Run `tovik check` after editing. It validates the file and says exactly where a mistake is.
  While the file has a mistake, the app keeps the last good version and won't save until the
  file is fixed.
- `id` (on workspaces and steps) and `enabled` (on steps) are optional; the app fills them in.
  Keep existing ids when you change a workspace: time tracking and shortcuts hang off them.
- Paths are file URLs, as "file:///home/me/Projects/Site/". Percent-encode spaces (`%20`) and end
  folders with "/".
- Prefer adding to what is there over rewriting it. Never remove a workspace or step the user
  didn't ask to remove.
- `tovik list` shows every workspace and its steps, one line each.

## Workspace

```jsonc
{
  "name": "Website",            // required; shown in the tray
  "symbol": "globe",            // optional: an SF Symbol name
  "color": "blue",              // optional: blue, indigo, purple, pink, red, orange, yellow,
                                //   green, mint, teal, brown or gray
  "keepAwake": true,            // optional: no idle sleep while it is open
  "closeCommand": "docker compose down",  // optional: runs first on close, in the first
                                          //   folder a step uses
  "steps": [ ... ]
}
```

(Comments are for this guide only; the file is plain JSON.)
Leave `hotKey` (a global shortcut) to the app's editor.

## Step

```jsonc
{
  "kind": { "type": "openApp", ... },    // required: what the step does (see below)
  "onlyIf": { "type": "portFree", "port": 5174 },  // optional: skip the step unless this holds
  "onClose": "closeWindows"              // optional: closeWindows, quit or leave
}
```

`windowFrame` is written by the app's Save Layout; don't set it.

Applications are referenced in three forms, each an object with "type" and "value":

- by name: `{ "type": "name", "value": "Visual Studio Code" }`
- by bundle identifier: `{ "type": "bundleIdentifier", "value": "com.microsoft.VSCode" }`. On
  Linux a bundle identifier is the application's desktop file id without ".desktop" (for
  example "org.gnome.TextEditor"); a few well-known identifiers such as this one are mapped
  to their Linux applications.
- by path: `{ "type": "path", "value": "file:///usr/share/applications/blender.desktop" }` (a
  desktop file or an executable)

## Step kinds

| type | fields | what it does |
|---|---|---|
| `openApp` | `application`, `target` (file URL, optional), `args` (optional) | Opens an app, on a folder or file |
| `openPath` | `path` | Opens a file or folder with its default app |
| `revealInFinder` | `path` | Shows the item selected in its folder in the file manager |
| `openURL` | `url`, `browser` (application, optional) | Opens a web address |
| `runCommand` | `script`, `cwd` (optional) | Runs a shell command with no window and waits for it to finish (10 min limit); not for servers |
| `runInTerminal` | `script`, `cwd` (optional), `terminal` (application, optional) | Runs a command in a terminal window and moves on; use it for dev servers |
| `runShortcut` | `name` | Runs one of the user's Shortcuts |
| `waitFor` | `condition`, `timeout` (seconds) | Waits until the condition holds |
| `delay` | `seconds` | Pauses |
| `openLatest` | `folder`, `pattern` (for example "*.blend, *.c4d"), `application` (optional) | Opens the newest matching file: highest version number in the name (v012), then the most recent |
| `quitApps` | `applications` (list) | Quits apps politely (they can ask to save) |
| `setAudio` | `output`, `input` (device names, optional), `sampleRate` (optional, for example 48000) | Switches sound devices |

Commands run in the user's login shell, so its `PATH` (node, npm, git and the rest) works.
A failed `runCommand` or `waitFor` stops the rest of the launch; other steps failing don't.

## Conditions (for `onlyIf` and `waitFor`)

| type | fields | holds when |
|---|---|---|
| `port` | `port` | something listens on localhost at that port |
| `portFree` | `port` | nothing does |
| `commandSucceeds` | `command` | the command exits 0 |
| `appRunning` / `appNotRunning` | `bundleIdentifier` | the app is / isn't running |
| `pathExists` / `pathMissing` | `path` | the file or folder is there / isn't |
| `repoClean` | `path` | the git repository has no uncommitted changes |

## Recipes

A dev server on its own port (give every project a different one):

```json
{ "kind": { "type": "runInTerminal", "script": "npm run dev -- --port 5174 --strictPort",
            "cwd": "file:///home/me/Projects/Site/" },
  "onlyIf": { "type": "portFree", "port": 5174 } },
{ "kind": { "type": "waitFor", "condition": { "type": "port", "port": 5174 }, "timeout": 60 } }
```

The `waitFor` also tells the app that the server belongs to this workspace, so Close stops it.
An `openURL` step for "http://localhost:5174" after it opens the browser.

A safe git pull (skipped when there are uncommitted changes; a branch that was never pushed
shows as "didn't run", not as an error):

```json
{ "kind": { "type": "runCommand", "script": "git pull --ff-only",
            "cwd": "file:///home/me/Projects/Site/" },
  "onlyIf": { "type": "repoClean", "path": "file:///home/me/Projects/Site/" } }
```

The editor on the project:

```json
{ "kind": { "type": "openApp",
            "application": { "type": "name", "value": "Visual Studio Code" },
            "target": "file:///home/me/Projects/Site/" } }
```

A music session (audio interface at 48 kHz, the latest Ableton set, a quiet computer):

```json
{ "kind": { "type": "setAudio", "output": "Scarlett 2i2", "input": "Scarlett 2i2",
            "sampleRate": 48000 } },
{ "kind": { "type": "openLatest", "folder": "file:///home/me/Music/Sessions/",
            "pattern": "*.als" } },
{ "kind": { "type": "quitApps",
            "applications": [ { "type": "name", "value": "Slack" } ] } }
```

## Other commands

    tovik add <folder>       new workspace from a folder (template picked from its contents)
    tovik <name>             launch a workspace, printing each step's result
    tovik close <name>       stop its dev servers and close what it opened
    tovik check              validate the file
    tovik list [--json]      every workspace and its steps
    tovik export <name>      write a shareable .tovik file
    tovik import <file>      add a .tovik file)GUIDE";

} // namespace

// Concatenation order matters: header, then path, then body. Putting the path anywhere else would
// break the code block that the header's trailing indentation opens.
QString agentGuideText() {
    // The store is built only to ask where the workspaces file lives, so the guide names the path
    // that WorkspaceStore reports rather than a hard-coded one.
    const WorkspaceStore store;
    // Each literal is decoded as UTF-8. The path goes in between them as a plain local path, not a
    // file URL.
    return QString::fromUtf8(guideHeader) + abbreviatingWithTilde(store.fileURL().localPath()) +
           QString::fromUtf8(guideBody);
}

} // namespace tovik::TovikCLI
