#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the program need, and any packages named
# as arguments (the benchmarks name the generic tools they compare with).
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools libqt6dbus6 libqt6network6 libqt6test6 qt6-qpa-plugins
  libgl-dev libxkbcommon-dev
  libssl-dev openssl libplist-dev libicu-dev
  libgtest-dev libgmock-dev googletest
  fonts-inter fonts-material-design-icons-iconfont fonts-comfortaa
  qt6-translations-l10n
  util-linux locales clang-format
  "$@"
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The Russian and an English locale, so the tests run with the C library's real decimal comma too.
for loc in ru_RU.UTF-8 en_US.UTF-8; do
  if ! locale -a 2>/dev/null | grep -qi "^${loc%.UTF-8}.utf8$"; then
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    $SUDO sed -i "s/^# *\(${loc} UTF-8\)/\1/" /etc/locale.gen
    grep -q "^${loc} UTF-8" /etc/locale.gen || echo "${loc} UTF-8" | $SUDO tee -a /etc/locale.gen >/dev/null
    need_locale_gen=1
  fi
done
if [ "${need_locale_gen:-0}" = 1 ]; then
  $SUDO locale-gen >/dev/null
fi
