#!/usr/bin/env bash
# Registers the application for the current user: its desktop entry with the URL scheme and
# the MIME type of exported workspaces.
set -euo pipefail
exe="$1"
data="${XDG_DATA_HOME:-$HOME/.local/share}"
mkdir -p "$data/applications" "$data/mime/packages"
cat >"$data/applications/com.dorvane.dozadazazevav.desktop" <<ENTRY
[Desktop Entry]
Type=Application
Name=Tovik Launcher
Comment=Open and close workspaces
Exec="$exe" %u
Terminal=false
Categories=Utility;Development;
MimeType=x-scheme-handler/dozadazazevav;application/x-tovik-workspace;
StartupNotify=false
ENTRY
cat >"$data/mime/packages/com.dorvane.dozadazazevav.xml" <<MIME
<?xml version="1.0" encoding="UTF-8"?>
<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">
  <mime-type type="application/x-tovik-workspace">
    <comment>Tovik Launcher workspace</comment>
    <glob pattern="*.tovik"/>
  </mime-type>
</mime-info>
MIME
update-mime-database "$data/mime" >/dev/null 2>&1 || true
update-desktop-database "$data/applications" >/dev/null 2>&1 || true
