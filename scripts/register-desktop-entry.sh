#!/usr/bin/env bash
# Registers the application of a build tree for the current user: its desktop entry (which opens
# dozadazazevav: links and exported .tovik workspaces and offers the desktop actions), the MIME
# type of those files, the icon, and the session bus service that can start the application when
# a link arrives while it does not run. The entry and the service come from the same templates as
# the installed ones (packaging/), with the given executable in place of the installed path.
#
# Usage: scripts/register-desktop-entry.sh /path/to/dozadazazevav
set -euo pipefail
exe="$1"
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
packaging="$source_dir/packaging"
id=com.dorvane.dozadazazevav
data="${XDG_DATA_HOME:-$HOME/.local/share}"

# A path with characters outside the plain set goes in double quotes, with the characters the
# quoting reserves escaped by a backslash: the desktop entry writes each backslash twice (its
# string escaping comes first) and a percent sign as %%; the bus service takes one backslash.
if [[ $exe =~ ^[A-Za-z0-9/._+-]+$ ]]; then
  entry_exec="$exe"
  service_exec="$exe"
else
  service_quoted=$(printf '%s' "$exe" | sed 's/[\\"`$]/\\&/g')
  service_exec="\"$service_quoted\""
  entry_quoted=$(printf '%s' "$service_quoted" | sed 's/\\/\\\\/g; s/%/%%/g')
  entry_exec="\"$entry_quoted\""
fi
# fill TEMPLATE VALUE: the template with @TOVIK_EXEC@ replaced by the value, taken literally.
fill() {
  local text
  text=$(<"$1")
  printf '%s\n' "${text//@TOVIK_EXEC@/"$2"}"
}

mkdir -p "$data/applications" "$data/mime/packages" "$data/icons/hicolor/scalable/apps" "$data/dbus-1/services"
install -m 644 "$source_dir/app/shell/icons/$id.svg" "$data/icons/hicolor/scalable/apps/$id.svg"
# The build's renderings of the icon, beside the executable.
for png in "$(dirname "$exe")"/icons/[0-9]*.png; do
  [[ -f $png ]] || continue
  side=$(basename "$png" .png)
  [[ $side =~ ^[0-9]+$ ]] || continue
  mkdir -p "$data/icons/hicolor/${side}x${side}/apps"
  install -m 644 "$png" "$data/icons/hicolor/${side}x${side}/apps/$id.png"
done
fill "$packaging/$id.desktop.in" "$entry_exec" >"$data/applications/$id.desktop"
fill "$packaging/$id.service.in" "$service_exec" >"$data/dbus-1/services/$id.service"
install -m 644 "$packaging/$id.xml" "$data/mime/packages/$id.xml"
update-mime-database "$data/mime" >/dev/null 2>&1 || true
update-desktop-database "$data/applications" >/dev/null 2>&1 || true
