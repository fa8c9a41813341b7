#!/usr/bin/env bash
# Installs everything the build, the program and the tests need, from Debian 12's packages, and
# the icon font from the npm registry. Asks the package manager for nothing when every package is
# already installed, and for the missing ones only otherwise.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

packages=(
  cmake ninja-build clang libclang-rt-14-dev lld pkg-config git ca-certificates curl clang-format dpkg-dev file
  qt6-base-dev qt6-declarative-dev qt6-declarative-dev-tools qt6-qpa-plugins qt6-svg-dev
  qml6-module-qtquick qml6-module-qtquick-window qml6-module-qtqml-workerscript qml6-module-qtqml-models
  qml6-module-qtquick-controls qml6-module-qtquick-layouts qml6-module-qtquick-templates qml6-module-qttest
  libglib2.0-dev libglib2.0-bin desktop-file-utils shared-mime-info xdg-utils
  libxcb1-dev libxcb-ewmh-dev libxcb-icccm4-dev libxcb-keysyms1-dev libxcb-res0-dev libxcb-randr0-dev
  libxcb-xkb-dev libxcb-xtest0-dev libxkbcommon-dev libxkbcommon-x11-dev xkb-data
  libpulse-dev pulseaudio pulseaudio-utils libplist-dev libpocketsphinx-dev pocketsphinx-en-us espeak-ng sox
  xvfb xauth x11-utils x11-xserver-utils xdotool xterm openbox trayer dbus lsof iproute2 procps
  fonts-dejavu-core hicolor-icon-theme libgl1-mesa-dri python3 zsh fish bash-completion locales tzdata hyperfine
  libwayland-dev sway xwayland qt6-wayland grim
)
# The packages dpkg does not report as installed (absent ones, and ones only half set up).
declare -A installed=()
while read -r package status; do
  [ "$status" = installed ] && installed[$package]=1
done < <(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for package in "${packages[@]}"; do
  [ -n "${installed[$package]:-}" ] || missing+=("$package")
done
if [ "${#missing[@]}" -gt 0 ]; then
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The views draw their symbols with the Material Design Icons font (Debian's package of it is
# years older and lacks many of the symbols). It is the npm package's tarball, fetched from the
# registry npm is set to use here and checked against the integrity the registry recorded for
# this version; no npm is needed. The build embeds it from this place.
TOVIK_ICON_FONT_PREFIX=/opt/tovik-launcher/icon-font
TOVIK_ICON_FONT_VERSION=7.4.47
TOVIK_ICON_FONT_INTEGRITY=sha512-43MtGpd585SNzHZPcYowu/84Vz2a2g31TvPMTm9uTiCSWzaheQySUcSyUH/46fPnuPQWof2yd0pGBtzee/IQWw==
font_package="$TOVIK_ICON_FONT_PREFIX/node_modules/@mdi/font"
if [ ! -f "$font_package/fonts/materialdesignicons-webfont.ttf" ] ||
   ! grep -q "\"version\": \"$TOVIK_ICON_FONT_VERSION\"" "$font_package/package.json"; then
  # npm's own setting: the environment, then the user's, the global and the built-in files.
  registry="${npm_config_registry:-${NPM_CONFIG_REGISTRY:-}}"
  for npmrc in "$HOME/.npmrc" /etc/npmrc /usr/etc/npmrc /usr/share/nodejs/npm/npmrc; do
    [ -z "$registry" ] && [ -f "$npmrc" ] || continue
    registry=$(sed -n 's/^[[:space:]]*registry[[:space:]]*=[[:space:]]*\([^[:space:]]*\).*/\1/p' "$npmrc" | tail -n 1)
  done
  registry="${registry:-https://registry.npmjs.org/}"
  tarball_url="${registry%/}/@mdi/font/-/font-$TOVIK_ICON_FONT_VERSION.tgz"
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  curl -fsSL --retry 3 -o "$work/font.tgz" "$tarball_url"
  expected=$(printf '%s' "${TOVIK_ICON_FONT_INTEGRITY#sha512-}" | base64 -d | od -An -v -tx1 | tr -d ' \n')
  actual=$(sha512sum "$work/font.tgz" | cut -d' ' -f1)
  if [ "$expected" != "$actual" ]; then
    echo "install-deps: $tarball_url is not the @mdi/font $TOVIK_ICON_FONT_VERSION the registry recorded" >&2
    exit 1
  fi
  mkdir -p "$work/font"
  tar -xzf "$work/font.tgz" -C "$work/font" --no-same-owner
  $SUDO rm -rf "$font_package"
  $SUDO mkdir -p "$(dirname "$font_package")"
  $SUDO cp -R "$work/font/package" "$font_package"
  $SUDO chmod -R a+rX "$font_package"
fi
