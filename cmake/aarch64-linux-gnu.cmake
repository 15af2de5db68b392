# The Linux program for 64-bit ARM boards (Debian's arm64: Raspberry Pi 3,
# 4 and 5 under a 64-bit system), run here by qemu-aarch64.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(LINUX_TRIPLE aarch64-linux-gnu)
set(LINUX_QEMU qemu-aarch64)
set(VELLAMORE_DEBIAN_ARCHITECTURE arm64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
