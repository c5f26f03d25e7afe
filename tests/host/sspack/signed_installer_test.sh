#!/usr/bin/env bash
# Signs the sample installer (built around a small PE stand-in stub) with osslsigncode and a test
# certificate made here, and checks what sspack makes of it: the checksum trailer still matches
# and the signer is shown; a byte changed in an entry is damage; a byte changed in the signature
# is left to the signature's own check, which osslsigncode shows failing.
set -euo pipefail
sspack=$1
root=$(cd "$(dirname "$0")/../../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

python3 "$root/tests/fixtures/make_pe_stub.py" "$work/stub.exe"
head -c 20000 /dev/zero | tr '\0' 'e' >"$work/engine.scr"
head -c 3000 /dev/zero | tr '\0' 'l' >"$work/impborl.dll"
"$root/samples/build-sample.sh" "$sspack" "$work/stub.exe" "$work/engine.scr" "$work/impborl.dll" "$work/plain.exe" >/dev/null
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/C=GB/O=Reef Works Ltd/CN=Tide Pool Test Publisher" \
  -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
osslsigncode sign -certs "$work/cert.pem" -key "$work/key.pem" -in "$work/plain.exe" -out "$work/signed.exe" >/dev/null
osslsigncode verify -CAfile "$work/cert.pem" -in "$work/signed.exe" >/dev/null 2>&1 || fail "osslsigncode rejects its own signature"

listing=$("$sspack" list "$work/plain.exe")
grep -qx 'signed: no' <<<"$listing" || fail "unsigned file listed as signed"
listing=$("$sspack" list "$work/signed.exe")
grep -q '^checksum trailer: CRC-32 [0-9A-F]* of [0-9]* bytes, matching$' <<<"$listing" || fail "trailer: $listing"
grep -q '^signed: yes, by C=GB, O=Reef Works Ltd, CN=Tide Pool Test Publisher (certificate table of' <<<"$listing" ||
  fail "signer: $listing"
out=$("$sspack" verify "$work/signed.exe") || fail "verify of the signed installer: $out"
grep -q 'OK (0 faults, 0 notes)' <<<"$out" || fail "verify notes: $out"

# Offsets: the engine's extent (slot 6) and the certificate table, from the listing.
engine_start=$(awk '$1 == 6 { print $4 }' <<<"$listing")
table_at=$(sed -n 's/^signed: .* bytes at \([0-9]*\))$/\1/p' <<<"$listing")
[ -n "$engine_start" ] && [ -n "$table_at" ] || fail "offsets not found in: $listing"
flip() { # FILE OFFSET OUT
  cp "$1" "$3"
  local byte
  byte=$(od -An -tu1 -j "$2" -N1 "$1" | tr -d ' ')
  printf "$(printf '\\%03o' $((byte ^ 0x10)))" | dd of="$3" bs=1 seek="$2" conv=notrunc status=none
}

flip "$work/signed.exe" $((engine_start + 100)) "$work/entry.exe"
if out=$("$sspack" verify "$work/entry.exe" 2>&1); then fail "a changed entry verified: $out"; fi
grep -q 'fault: file: checksum trailer: .*changed or damaged after it was built' <<<"$out" || fail "entry: $out"

# The signature's last bytes: the signed digest, which only a signature check can tell.
size=$(stat -c %s "$work/signed.exe")
flip "$work/signed.exe" $((size - 20)) "$work/signature.exe"
out=$("$sspack" verify "$work/signature.exe") || fail "the checksum covers the certificate table: $out"
if osslsigncode verify -CAfile "$work/cert.pem" -in "$work/signature.exe" >/dev/null 2>&1; then
  fail "osslsigncode accepts a changed signature"
fi
# Its structure: then sspack says the signature cannot be read.
flip "$work/signed.exe" $((table_at + 9)) "$work/structure.exe"
out=$("$sspack" verify "$work/structure.exe") || fail "verify of a damaged signature structure: $out"
grep -q 'note: signature: ' <<<"$out" || fail "no note about the unreadable signature: $out"
grep -q '^signed: yes, but ' <<<"$("$sspack" list "$work/structure.exe")" || fail "list of a damaged signature"
echo "signed installer: OK"
