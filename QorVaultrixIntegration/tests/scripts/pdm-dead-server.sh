#!/usr/bin/env bash
# qorhost against a stand-in PDM that dies as the check-in request arrives: the check-in and the check-out that
# follows each tell the user that the PDM does not answer (pdm-dead-server.qor), and the script still plays.
#   pdm-dead-server.sh BUILD-DIR SCRIPT-DIR WORK-DIR
set -euo pipefail
build=$1 scripts=$2 out=$3
rm -rf "$out"
mkdir -p "$out/home/LocalConfig" "$out/settings" "$out/work"
out=$(cd "$out" && pwd)
rundir=$(mktemp -d /tmp/qor-pdm-dead.XXXXXX)
trap 'rm -rf "$rundir"' EXIT
printf '[Orvex]\nOutOfProcess=YES\n' > "$out/home/LocalConfig/Vaurix32.ini"
clsid='{6B1E0001-51A2-4C7E-9D10-3A5500000001}'
cat > "$out/registry.reg" <<REG
[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvane\\Vaultrix\\HomeDir]
@="$out/home"
[HKEY_CLASSES_ROOT\\Vaultrix.Application\\CLSID]
@="$clsid"
[HKEY_CLASSES_ROOT\\CLSID\\$clsid\\LocalServer32]
@="$build/bin/qor-pdm-standin"
REG
printf 'nbtype\ti\t1\t1\nCuvType0\ts\t1\tQorProduct\nVltType0\ts\t1\tOrvex Product\n' > "$out/settings/Vaultrix.settings"
export QOR_DICTIONARY_PATH="$build/lib:$build/testlib" QOR_MSG_PATH="$build/share/qor/msg" \
       QOR_REGISTRY_FILE="$out/registry.reg" QOR_PDM_STANDIN_LOG="$out/calls.log" QOR_AUTOMATION_DIR="$rundir" \
       QOR_SETTINGS_DIR="$out/settings" QOR_AUTOMATION_SERVER_DIE_AT=m15
"$build/bin/PdmDemoFiles" "$out/work"
cd "$out/work"
"$build/bin/qorhost" "$scripts/pdm-dead-server.qor"
# The server died at the check-in: nothing was checked in.
if grep -q ' m15 ' "$out/calls.log"; then echo "the check-in was answered" >&2; exit 1; fi
