#!/usr/bin/env bash
# Bounded fuzzing of the host's input readers with libFuzzer (Debian's clang), not part of CI: argument
# decoding, the base64 decoder, the attachment index reader and the reader of the requests that later starts
# send to the running copy, each for SECONDS (default 60).
#   bench/commands/run-fuzz.sh [SECONDS]
# Findings (crash inputs) are left in bench/out/fuzz/<target>/ and listed at the end.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-60}
out=bench/out/fuzz
mkdir -p "$out"
sources=(host/src/commands/call_args.cpp host/src/commands/json_reader.cpp host/src/commands/utf8.cpp
         host/src/commands/base64.cpp host/src/commands/attachment_index.cpp host/src/commands/json_writer.cpp
         host/src/app/instance_request.cpp)
flags=(-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I host/src -I host/tests)

seed() {  # seed TARGET NAME TEXT
  mkdir -p "$out/$1/corpus"
  printf '%s' "$3" > "$out/$1/corpus/$2"
}
seed fuzz_call_args object $'\x40{"profileId":"p","litigeRef":null,"eventId":"","fileName":"a.txt","fileDataBase64":"Zm9v","mimeType":"x"}'
seed fuzz_call_args bytes $'\x80{}'
seed fuzz_call_args surrogate '@{"profileId":"p","fileName":"a\ud800.pdf"}'
seed fuzz_call_args escaped "@{\"profileId\":\"$(for i in $(seq 100); do printf '\\"\303\251\\n'; done)\",\"litigeRef\":\"\\u00e9\"}"
seed fuzz_base64 padded 'Zm9vYmFy Zg==\nZg=A'
seed fuzz_base64 unicode $'Zm9v\xc2\xa0Zg\xe3\x80\x80'
seed fuzz_index_reader one '[{"id":"i","original_name":"o","stored_name":"s","size":3,"mime_type":"m","created_at":"c","litige_ref":"l","event_id":"e","x":[1,{"y":null}]}]'
seed fuzz_index_reader escapes '[{"id":"\u00e9\ud83d\ude00","original_name":"\"\\/","stored_name":"","size":0,"mime_type":"","created_at":"","litige_ref":"","event_id":""}] '
seed fuzz_instance_request startup-id $'\x07openbox-1234-host-tarnivo-0_TIME56789\nmore'
seed fuzz_instance_request empty $'\x01\n'

status=0
for target in fuzz_call_args fuzz_base64 fuzz_index_reader fuzz_instance_request; do
  echo "== $target: building"
  clang++ "${flags[@]}" "bench/commands/fuzz/$target.cpp" "${sources[@]}" -o "$out/$target/$target"
  echo "== $target: running for ${seconds}s"
  if ! (cd "$out/$target" && ./"$target" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
          -print_final_stats=1 corpus > run.log 2>&1); then
    status=1
  fi
  grep -E '^(#[0-9]+.*DONE|stat::number_of_executed_units|stat::new_units_added)' "$out/$target/run.log" || true
  ls "$out/$target" | grep -E '^(crash|leak|timeout|oom)-' || echo "   no finding"
done
exit $status
