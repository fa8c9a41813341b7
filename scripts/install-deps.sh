#!/usr/bin/env bash
# Installs everything the build, the program and the tests need, from Debian 12's packages.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends \
  cmake ninja-build g++ pkg-config git ca-certificates clang-format \
  qt6-base-dev qt6-declarative-dev qt6-declarative-dev-tools qt6-qpa-plugins \
  qml6-module-qtquick qml6-module-qtquick-window qml6-module-qtqml-workerscript qml6-module-qtqml-models \
  qml6-module-qtquick-controls qml6-module-qtquick-layouts qml6-module-qtquick-templates qml6-module-qttest \
  libglib2.0-dev libglib2.0-bin desktop-file-utils shared-mime-info xdg-utils \
  libxcb1-dev libxcb-ewmh-dev libxcb-icccm4-dev libxcb-keysyms1-dev libxcb-res0-dev libxcb-randr0-dev \
  libxcb-xkb-dev libxkbcommon-dev libxkbcommon-x11-dev xkb-data \
  libpulse-dev pulseaudio pulseaudio-utils libplist-dev libpocketsphinx-dev pocketsphinx-en-us espeak-ng sox \
  xvfb xauth x11-utils x11-xserver-utils xdotool xterm openbox trayer dbus lsof iproute2 procps \
  fonts-dejavu-core hicolor-icon-theme libgl1-mesa-dri python3 zsh fish bash-completion locales tzdata hyperfine \
  libwayland-dev sway xwayland qt6-wayland grim

# The views draw their symbols with the Material Design Icons font from the npm registry (Debian's
# package of it is years older and lacks many of the symbols). The build embeds it from this place.
TOVIK_ICON_FONT_PREFIX=/opt/tovik-launcher/icon-font
TOVIK_ICON_FONT_VERSION=7.4.47
if [ ! -f "$TOVIK_ICON_FONT_PREFIX/node_modules/@mdi/font/fonts/materialdesignicons-webfont.ttf" ] ||
   ! grep -q "\"version\": \"$TOVIK_ICON_FONT_VERSION\"" "$TOVIK_ICON_FONT_PREFIX/node_modules/@mdi/font/package.json"; then
  if ! command -v npm >/dev/null; then
    $SUDO apt-get install -y -q --no-install-recommends npm
  fi
  $SUDO mkdir -p "$TOVIK_ICON_FONT_PREFIX"
  $SUDO npm install --prefix "$TOVIK_ICON_FONT_PREFIX" --no-audit --no-fund --no-save "@mdi/font@$TOVIK_ICON_FONT_VERSION"
fi
