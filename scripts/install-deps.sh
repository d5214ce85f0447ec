#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need; does nothing when all are there.
set -euo pipefail
PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libsqlite3-dev libqt6serialport6-dev libqt6opengl6-dev libgl-dev
  libzip-dev zlib1g-dev zip unzip dpkg-dev libbenchmark-dev qt6-translations-l10n
  # bench_maintenance compares the backup with tar | pigz on every core.
  pigz
  fonts-nanum xvfb xauth imagemagick python3 python3-xlrd socat
  poppler-utils libxlsxwriter-dev python3-openpyxl
  qt6-webengine-dev
  qt6-charts-dev qt6-multimedia-dev
  # The lunar calendar's tests check it against the Swiss Ephemeris (with its 1800-2400 data files).
  libswe-dev swe-basic-data
  # The tests run their own server (scripts/pg-test-server.sh); the system cluster is left alone.
  postgresql libqt6sql6-psql
  # bench_server's floor is a plain libpq client.
  libpq-dev
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
