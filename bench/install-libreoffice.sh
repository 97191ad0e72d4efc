#!/usr/bin/env bash
# Installs LibreOffice Writer without its GUI for the fidelity check, once.
set -euo pipefail
package=libreoffice-writer-nogui
dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' && exit 0
echo "Installing $package for the round-trip check ..."
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
# Other apt runs on the machine hold the lock for a while; wait for them.
"${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
"${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "$package" >/dev/null
