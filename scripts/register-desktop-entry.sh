#!/usr/bin/env bash
# Registers the application for the current user: its desktop entry (which opens dozadazazevav:
# links and exported .tovik workspaces), the MIME type of those files, the icon, and the session
# bus service that can start the application when a link arrives while it does not run.
set -euo pipefail
exe="$1"
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
data="${XDG_DATA_HOME:-$HOME/.local/share}"
mkdir -p "$data/applications" "$data/mime/packages" "$data/icons/hicolor/scalable/apps" "$data/dbus-1/services"
install -m 644 "$source_dir/app/shell/icons/com.dorvane.dozadazazevav.svg" \
  "$data/icons/hicolor/scalable/apps/com.dorvane.dozadazazevav.svg"
cat >"$data/applications/com.dorvane.dozadazazevav.desktop" <<ENTRY
[Desktop Entry]
Type=Application
Name=Tovik Launcher
Comment=Open and close workspaces
Exec="$exe" %U
Icon=com.dorvane.dozadazazevav
Terminal=false
Categories=Utility;Development;
MimeType=x-scheme-handler/dozadazazevav;application/x-tovik-workspace;
StartupNotify=false
ENTRY
cat >"$data/dbus-1/services/com.dorvane.dozadazazevav.service" <<SERVICE
[D-BUS Service]
Name=com.dorvane.dozadazazevav
Exec="$exe"
SERVICE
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
