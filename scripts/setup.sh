#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build, the tests, the slow
# checks (GCC's sanitizer runtimes, clang and its runtimes for the fuzz
# targets, clang-format, git) and the window need and the machine lacks.
# With --cluster, also what the README's cluster recipes need: a single-node
# Slurm, munge and GNU parallel. Safe to run again: it installs nothing that
# is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config python3 git
  qt6-base-dev libgl-dev
  qt6-svg-dev libqt6svg6
  libgtest-dev libgmock-dev libbenchmark-dev
  libcli11-dev libnlopt-cxx-dev
  libhwy-dev
  libpng-dev libxml2-utils librsvg2-bin
  libasan8 libubsan1 libtsan2 clang libclang-rt-14-dev clang-format
  xvfb xauth openbox x11-utils
  fonts-dejavu-core fonts-dejavu-extra
  pybind11-dev python3-dev python3-numpy python3-pytest
  python3-setuptools python3-pip python3-venv python3-pandas python3-matplotlib
)
if [[ ${1:-} == --cluster ]]; then
  packages+=(slurmctld slurmd slurm-client munge parallel)
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" \
    || missing+=("$package")
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
fi
