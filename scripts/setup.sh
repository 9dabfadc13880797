#!/usr/bin/env bash
# Installs every system package the build, the program and the tests need.
# Idempotent: packages already present are left alone. Works as root or through sudo.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git clang-format
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-pdf-dev qt6-httpserver-dev
  qt6-websockets-dev libqt6svg6-dev qcoro-qt6-dev qtkeychain-qt6-dev
  nlohmann-json3-dev libsqlitecpp-dev libsqlite3-dev sqlite3
  libzint-dev libbenchmark-dev libgl-dev
  fonts-dejavu-core poppler-utils zbar-tools
  dbus gnome-keyring libsecret-tools
)

if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
else
  echo "setup: all system packages present"
fi
