#!/usr/bin/env bash
# Installs what building and running (`run`) or building and testing (`test`) need and is missing.
# Quick when everything is there: it asks dpkg, and re-runs `npm ci` only when the lock file changed.
set -euo pipefail
cd "$(dirname "$0")/.."

purpose=${1:-run}
packages=(g++ cmake make pkg-config libwebkit2gtk-4.1-dev nlohmann-json3-dev libbrotli-dev libsodium-dev
          libsecret-1-dev libgl1-mesa-dri fonts-dejavu-core xdg-utils)
# Fonts for every character the page shows: its monospace family, the emoji of buttons and headings, and
# the full-width signs of the frieze's zoom buttons (a fallback font that covers the full-width forms).
packages+=(fonts-jetbrains-mono fonts-noto-color-emoji fonts-droid-fallback)
if [ "$purpose" = test ]; then
  packages+=(libgtest-dev chromium xvfb xauth xdotool x11-utils imagemagick openbox wmctrl procps poppler-utils)
  # A Secret Service of the tests' own, on a private session bus (host/tests/keys/with-secret-service.sh).
  packages+=(dbus-daemon gnome-keyring)
  # The sources of a French locale, built into a test's throwaway home (tests/e2e/desktop-language.test.mjs).
  packages+=(locales)
  # A client that speaks to the one-copy socket's abstract name byte for byte (tests/e2e/second-start.test.mjs);
  # setpriv (util-linux) runs a process of another user there.
  packages+=(python3 util-linux)
  command -v node >/dev/null && command -v npm >/dev/null || packages+=(nodejs npm)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  # Mesa's software GL is named on purpose: without it the web process cannot start under Xvfb.
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

if [ "$purpose" = test ]; then
  stamp=node_modules/.tarnivo-lock
  if ! cmp -s package-lock.json "$stamp" 2>/dev/null; then
    # Playwright must never download a browser of its own: the tests drive Debian's Chromium.
    PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund
    cp package-lock.json "$stamp"
  fi
fi
