# Cross-compiles the Linux program for another processor with Debian's cross
# compilers; the toolchain file that includes this names LINUX_TRIPLE (the
# GNU triple), CMAKE_SYSTEM_PROCESSOR and LINUX_QEMU (the qemu-user program
# that runs such binaries here). Programs built here run through qemu-user
# on the C library of that architecture that Debian's multiarch installs
# beside this machine's (libc6:arm64, libc6:armhf: the cross compiler's
# own copy lacks the character-set modules iconv loads), as they run on the
# board, so CTest runs the unit tests as they are.
set(CMAKE_SYSTEM_NAME Linux)
find_program(CMAKE_CXX_COMPILER NAMES ${LINUX_TRIPLE}-g++ REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${LINUX_TRIPLE}-gcc REQUIRED)
# The cross compiler's own root, and this machine's, where Debian's
# multiarch puts the libraries of that architecture (/usr/lib/<triple>).
set(CMAKE_FIND_ROOT_PATH /usr/${LINUX_TRIPLE} /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
find_program(LINUX_QEMU_PROGRAM NAMES ${LINUX_QEMU} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${LINUX_QEMU_PROGRAM})
# Every program with the C++ run-time linked in, as the door itself is:
# the board needs its C library alone, and so do the tests here.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libstdc++ -static-libgcc")
