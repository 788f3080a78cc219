# shellcheck shell=bash
# Sourced by the benches: writes to $1 a signed token for each of the first $2 benchmark members and
# their sessions, as the instance's auth would issue them, from the instance in the data folder $3.
mint_tokens() {
  local out=$1 members=$2 data=$3
  b64url() { openssl base64 -A | tr '+/' '-_' | tr -d '='; }
  local secret header exp sub session payload sig
  secret=$(cat "$data/jwt_secret")
  header=$(printf '{"alg":"HS256","typ":"JWT"}' | b64url)
  exp=$(($(date +%s) + 3600))
  : >"$out"
  for n in $(seq 1 "$members"); do
    sub=$(printf 'bbbbbbbb-0000-4000-8000-%012x' "$n")
    session=$(printf 'ffffffff-0000-4000-8000-%012x' "$n")
    payload=$(printf '{"sub":"%s","session_id":"%s","role":"authenticated","aud":"authenticated","exp":%d}' \
      "$sub" "$session" "$exp" | b64url)
    sig=$(printf '%s.%s' "$header" "$payload" | openssl dgst -sha256 -hmac "$secret" -binary | b64url)
    echo "$header.$payload.$sig" >>"$out"
  done
}
