# The rig disk the scan screenshots share, sourced once ROOT and DIR are set:
# 3000 blocks of 256 sectors (tools/scan_rig.py under a read-only loop
# device, LOOP) with a slow band of 300 blocks at 20 ms from block 1200, 40
# of them at 80 ms, and blocks 2000 and 2600 unreadable. shot_rig_stop takes
# it down again.
BLOCK=131072  # 256 sectors of 512 bytes
LOOP=""
shot_rig_start() {  # [more scan_rig.py options]
  mkdir -p "$DIR/src" "$DIR/mnt"
  truncate -s $((BLOCK * 3000)) "$DIR/src/disk.img"
  /usr/bin/python3 "$ROOT/tools/scan_rig.py" "$DIR/src" "$DIR/mnt" "$@" \
    --slow $((BLOCK * 1200)):$((BLOCK * 1500)):0.02 --slow $((BLOCK * 1300)):$((BLOCK * 1340)):0.08 \
    --eio $((BLOCK * 2000)):$((BLOCK * 2001)) --eio $((BLOCK * 2600)):$((BLOCK * 2601)) &
  for _ in $(seq 100); do mountpoint -q "$DIR/mnt" && break; sleep 0.05; done
  LOOP=$(losetup -r --direct-io=on -f --show "$DIR/mnt/disk.img")
}
shot_rig_stop() {
  [ -n "$LOOP" ] && losetup -d "$LOOP" 2>/dev/null
  umount "$DIR/mnt" 2>/dev/null || true
}
