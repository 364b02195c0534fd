#!/usr/bin/env bash
# Creates throwaway TLS material for tests in OUTDIR:
#   ca.pem / ca.key               a test certificate authority
#   server.pem / server.key       signed by the CA, valid for localhost and 127.0.0.1
#   wronghost.pem / wronghost.key signed by the CA, valid only for wrong.host.invalid
#   untrusted.pem / untrusted.key self-signed, valid for localhost and 127.0.0.1
#                                 (no CA vouches for it)
# Needs the openssl command line tool. Certificates expire after 30 days.
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 OUTDIR" >&2
  exit 2
fi
out=$1
mkdir -p "$out"
cd "$out"

days=30
subj_base="/O=Quillmere tests"

openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days "$days" \
  -keyout ca.key -out ca.pem -subj "$subj_base/CN=Quillmere Test CA" \
  -addext "basicConstraints=critical,CA:TRUE" \
  -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null

issue() { # name common-name subjectAltName
  local name=$1 cn=$2 san=$3
  openssl req -newkey rsa:2048 -nodes -sha256 -keyout "$name.key" -out "$name.csr" \
    -subj "$subj_base/CN=$cn" 2>/dev/null
  printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\nsubjectAltName=%s\n' \
    "$san" > "$name.ext"
  openssl x509 -req -in "$name.csr" -CA ca.pem -CAkey ca.key -CAcreateserial -sha256 \
    -days "$days" -extfile "$name.ext" -out "$name.pem" 2>/dev/null
  rm -f "$name.csr" "$name.ext"
}

issue server localhost "DNS:localhost,IP:127.0.0.1"
issue wronghost wrong.host.invalid "DNS:wrong.host.invalid"

openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days "$days" \
  -keyout untrusted.key -out untrusted.pem -subj "$subj_base/CN=localhost" \
  -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" 2>/dev/null

rm -f ca.srl
chmod 600 ./*.key
echo "$out"
