#!/usr/bin/env bash
# Links the DOS program's objects into a flat .COM and says plainly why a
# link cannot work: a static constructor, a compiler helper, a missing name
# or a segment too small (the linker script's checks).
# Usage: link-com.sh OBJCOPY NM SCRIPT OUTPUT.COM LINK-COMMAND...
# (the link command names the objects; the script adds -T and -o)
set -u
objcopy=$1 nm=$2 script=$3 output=$4
shift 4
name=$(basename "$output")
elf="${output%.*}.elf"
log="${output%.*}.link.log"

if ! "$@" -Wl,-T,"$script" -o "$elf" >"$log" 2>&1; then
  helpers=$(grep -oE "undefined reference to \`__[a-z0-9_]+(di3|si3|df|sf|tf|ti3)'" "$log" | sort -u | sed -E "s/.*\`(.*)'/\1/" | tr '\n' ' ')
  others=$(grep -oE "undefined reference to \`[^']+'" "$log" | sort -u | sed -E "s/.*\`(.*)'/\1/" | tr '\n' ' ')
  if [ -n "$helpers" ]; then
    echo "$name: the code calls compiler helpers that the DOS build does not have: $helpers" >&2
    echo "$name: (64-bit or floating-point arithmetic in the core; keep it to 32 bits)" >&2
  elif [ -n "$others" ]; then
    echo "$name: undefined names: $others" >&2
  else
    sed "s/^/$name: /" "$log" >&2
  fi
  rm -f "$elf" "$output"
  exit 1
fi

symbol() { printf '%d' "0x$("$nm" "$elf" | awk -v name="$1" '$3 == name { print $1 }')"; }
"$objcopy" -O binary "$elf" "$output" || exit 1
image=$(stat -c %s "$output")
bss=$(($(symbol __bss_end) - $(symbol __bss_start)))
stacks=$(($(symbol __stack_top) - $(symbol __stack_bottom)))
top=$(symbol __stack_top)
echo "$name: $image bytes (BSS $bss, stacks $stacks; the segment is used up to $top of 65536)" | tee "${output%.*}.size"
