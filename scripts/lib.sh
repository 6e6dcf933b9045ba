# Shared by run.sh and test.sh: install what is missing, then build. The list holds what
# the build, the tests and the Debian package need (help2man makes the manual pages,
# rsvg-convert the icon's PNG sizes, dpkg-dev and file let cpack find the package's
# library dependencies; make runs the README's makefile rule in a test; ser2net serves the
# simulated board over the network in the tests of network ports; lupdate and lrelease
# keep and compile the captions' translations, Qt's own translations give its dialogs the
# same language; lintian checks the package, shared-mime-info its file type, in a test).
# Works as root or through sudo on Debian 12.

KORVANTA_PACKAGES=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-l10n-tools qt6-translations-l10n
  libgtest-dev
  libcli11-dev nlohmann-json3-dev
  fonts-liberation fonts-wqy-microhei
  gputils srecord jq
  help2man librsvg2-bin
  dpkg-dev file make lintian shared-mime-info
  ser2net
)

# What the checks of scripts/sanitize.sh and the fuzz targets need besides (clang, and the
# sanitizer and libFuzzer runtimes); the normal build and the tests do not.
KORVANTA_CHECK_PACKAGES=(clang libclang-rt-14-dev)

korvanta_install_missing() {
  local missing=()
  local pkg
  for pkg in "${KORVANTA_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$pkg")
    fi
  done
  if ((${#missing[@]} == 0)); then
    return 0
  fi
  echo "Installing: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
  fi
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

korvanta_build() {
  local build_dir=$1
  shift
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$build_dir" -j"$(nproc)"
}
