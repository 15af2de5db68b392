# The Linux program for 32-bit ARM boards with hardware floating point
# (Debian's armhf, ARMv7: Raspberry Pi 2 and later under a 32-bit system),
# run here by qemu-arm.
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(LINUX_TRIPLE arm-linux-gnueabihf)
set(LINUX_QEMU qemu-arm)
set(VELLAMORE_DEBIAN_ARCHITECTURE armhf)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
