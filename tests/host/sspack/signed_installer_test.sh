#!/usr/bin/env bash
# Signs the sample installer (built around a small PE stand-in stub) with osslsigncode and a test
# certificate made here, and checks what sspack makes of it: the checksum trailer still matches
# and the signer is shown; a byte changed in an entry is damage; a byte changed in the signature
# is left to the signature's own check, which osslsigncode shows failing. Then sspack build --sign
# with a PKCS#12 file and with a certificate and an encrypted key, and each way signing can fail:
# a clear error, exit status 1, and no file left behind (an earlier output stays as it was).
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
# The certificate-table entry in the PE header (the stub's optional header is at 0x98, the entry at
# 96 + 4 * 8 in it): the file then reads as unsigned, its trailer is not found, and sspack says why.
flip "$work/signed.exe" $((0x98 + 96 + 32 + 1)) "$work/entry-offset.exe"
out=$("$sspack" verify "$work/entry-offset.exe") || fail "verify with a changed certificate entry: $out"
grep -q 'note: signature: the certificate-table entry names no table at the end of the file' <<<"$out" ||
  fail "changed certificate entry: $out"
grep -q 'note: file: no checksum trailer' <<<"$out" || fail "changed certificate entry, trailer: $out"

# sspack build --sign.
content=$work/plain-content
build() { # OUTPUT ARGS...
  local out=$1
  shift
  "$sspack" build "$content/sample.toml" -o "$out" --stub "$work/stub.exe" --slot engine="$work/engine.scr" \
    --slot compression_library="$work/impborl.dll" "$@"
}
openssl pkcs12 -export -inkey "$work/key.pem" -in "$work/cert.pem" -passout pass:'tide pool' -out "$work/publisher.p12"
openssl pkey -in "$work/key.pem" -aes256 -passout pass:reef -out "$work/encrypted-key.pem"
printf 'reef' >"$work/key-password"
mkdir "$work/out"
out=$(build "$work/out/p12.exe" --sign --pkcs12 "$work/publisher.p12" --password 'tide pool') || fail "--sign --pkcs12: $out"
grep -q 'signed: yes, by C=GB, O=Reef Works Ltd, CN=Tide Pool Test Publisher' <<<"$out" || fail "build report: $out"
build "$work/out/pem.exe" --sign --cert "$work/cert.pem" --key "$work/encrypted-key.pem" \
  --password-file "$work/key-password" >/dev/null || fail "--sign --cert --key"
for signed in p12 pem; do
  "$sspack" verify "$work/out/$signed.exe" >/dev/null || fail "$signed: verify"
  osslsigncode verify -CAfile "$work/cert.pem" -in "$work/out/$signed.exe" >/dev/null 2>&1 || fail "$signed: signature"
done
# The package is the unsigned build's, byte for byte, up to the certificate table.
plain_size=$(stat -c %s "$work/plain.exe")
cmp -s <(head -c "$plain_size" "$work/plain.exe" | tail -c +1025) <(head -c "$plain_size" "$work/out/p12.exe" | tail -c +1025) ||
  fail "signing changed the package"

echo 'an earlier build' >"$work/out/kept.exe"
failing() { # LABEL EXPECTED-MESSAGE ARGS...
  local label=$1 message=$2
  shift 2
  local status=0
  out=$(build "$work/out/kept.exe" "$@" 2>&1) || status=$?
  [ "$status" = 1 ] || fail "$label: exit status $status: $out"
  grep -q -- "$message" <<<"$out" || fail "$label: message: $out"
  [ "$(cat "$work/out/kept.exe")" = 'an earlier build' ] || fail "$label: the earlier output was changed"
  [ "$(ls "$work/out" | sort | tr '\n' ' ')" = 'kept.exe p12.exe pem.exe ' ] || fail "$label: left behind: $(ls "$work/out")"
}
failing "wrong PKCS#12 password" "not written: wrong password for the PKCS#12 file" \
  --sign --pkcs12 "$work/publisher.p12" --password 'tide poo'
failing "PKCS#12 without its password" "wrong password for the PKCS#12 file" --sign --pkcs12 "$work/publisher.p12"
failing "wrong key password" "wrong password for the private key" \
  --sign --cert "$work/cert.pem" --key "$work/encrypted-key.pem" --password reaf
failing "no such certificate" "certificate $work/nothing.pem: no such file" \
  --sign --cert "$work/nothing.pem" --key "$work/key.pem"
failing "a key for a certificate" "holds no readable certificate" --sign --cert "$work/key.pem" --key "$work/key.pem"
failing "a certificate for a PKCS#12 file" "is not a readable PKCS#12 file" --sign --pkcs12 "$work/cert.pem"
failing "timestamp server away" "the timestamp server http://127.0.0.1:9/ did not give a timestamp" \
  --sign --pkcs12 "$work/publisher.p12" --password 'tide pool' --timestamp http://127.0.0.1:9/
PATH=/nonexistent "$sspack" build "$content/sample.toml" -o "$work/out/kept.exe" --stub "$work/stub.exe" \
  --slot engine="$work/engine.scr" --slot compression_library="$work/impborl.dll" \
  --sign --cert "$work/cert.pem" --key "$work/key.pem" 2>"$work/no-tool.txt" && fail "signed without osslsigncode"
grep -q 'osslsigncode was not found on PATH' "$work/no-tool.txt" || fail "no osslsigncode: $(cat "$work/no-tool.txt")"
[ "$(cat "$work/out/kept.exe")" = 'an earlier build' ] || fail "no osslsigncode: the earlier output was changed"
status=0
build "$work/out/usage.exe" --pkcs12 "$work/publisher.p12" >/dev/null 2>&1 || status=$?
[ "$status" = 2 ] || fail "--pkcs12 without --sign: exit status $status"
status=0
build "$work/out/usage.exe" --sign >/dev/null 2>&1 || status=$?
[ "$status" = 2 ] || fail "--sign without a certificate: exit status $status"
status=0
build "$work/out/usage.exe" --sign --pkcs12 "$work/publisher.p12" --cert "$work/cert.pem" >/dev/null 2>&1 || status=$?
[ "$status" = 2 ] || fail "--sign with both kinds of certificate: exit status $status"
[ ! -e "$work/out/usage.exe" ] || fail "a usage error wrote an installer"

# sspack pictures --sign: the same signing for a picture saver made from a folder.
mkdir -p "$work/Shells"
convert -size 64x48 gradient:'#7fc4e8-#0b3d6b' -quality 80 "$work/Shells/shell.jpg"
out=$("$sspack" pictures "$work/Shells" --stub "$work/stub.exe" --engine "$work/engine.scr" --library "$work/impborl.dll" \
  --sign --pkcs12 "$work/publisher.p12" --password 'tide pool') || fail "pictures --sign: $out"
grep -q '^Signature: signed: yes, by C=GB, O=Reef Works Ltd, CN=Tide Pool Test Publisher' <<<"$out" || fail "pictures --sign: $out"
grep -q '^Verify: OK (0 faults' <<<"$out" || fail "pictures --sign verify: $out"
osslsigncode verify -CAfile "$work/cert.pem" -in "$work/Shells Setup.exe" >/dev/null 2>&1 || fail "pictures --sign: signature"
status=0
"$sspack" pictures "$work/Shells" -o "$work/out/shells.exe" --stub "$work/stub.exe" --engine "$work/engine.scr" \
  --library "$work/impborl.dll" --sign >/dev/null 2>&1 || status=$?
[ "$status" = 2 ] || fail "pictures --sign without a certificate: exit status $status"
echo "signed installer: OK"
