// VTEST.COM: what a test needs done inside DOSBox around the door, one
// command after another from its command line:
//   M            text mode 3: a blank screen, the cursor top left
//   T hhhh llll  set the BIOS tick count (CX:DX), which DOS's time follows
//   D            raise DTR and RTS on COM1 and wait for the carrier
//   K hhhh       put a key (scan code, character) into the keyboard buffer
//   W hhhh       wait this many timer ticks
//   S name       write the 4000-byte text screen to a file
//   V name       write the vector table and the two PIC masks to a file
//   X name       write the exit code of the program run last to a file
//   H name       write the stack high-water words that a measuring build of
//                the door left at 0040:00F0, and clear them
//   R            stay resident and copy the screen once the title shows
//                (must come last)
//   B hhhh hh hh as R, and type Ctrl-C the given number of ticks after the
//                screen cell at byte offset hhhh first holds character hh
//                (must come last)
//   G hhhh hh hh as B, but Ctrl-Break: the BIOS's break interrupt (INT 1Bh)
//   C name       write the screen that the resident copy took (empty if none)
//   F hh         as R, and every create on drive R: meets a drive that is
//                not ready, as DOS would: INT 24h is asked with critical-error
//                code hh, and its "fail" answer fails the call with DOS's
//                error 83 (must come last)
    .code16

    DosInt = 0x21
    DosCreate = 0x3C
    DosWrite = 0x40
    DosClose = 0x3E
    DosGetVector = 0x35
    DosSetVector = 0x25
    DosReturnCode = 0x4D
    DosKeepResident = 0x31
    DosExitCall = 0x4C
    TimerTickVector = 0x1C
    DosVector = 0x21
    CriticalErrorVector = 0x24
    // INT 24h's AH: a write in the data area, with fail, retry and ignore allowed.
    CriticalWriteFailRetryIgnore = 0x3F
    CriticalFail = 3
    DriveR = 17
    FailedByCriticalError = 83
    CarryFlag = 1
    BiosBreakVector = 0x1B
    PspTail = 0x81
    PspTailLength = 0x80
    Com1ModemControl = 0x3FC
    Com1ModemStatus = 0x3FE
    DtrAndRts = 0x03
    CarrierDetect = 0x80
    CarrierWaitTicks = 91
    BiosTickLow = 0x6C
    BiosDataSegment = 0x40
    ColourText = 0xB800
    ScreenBytes = 4000
    PicMasterMask = 0x21
    PicSlaveMask = 0xA1
    VectorTableBytes = 1024
    InterApplicationArea = 0xF0
    KeyboardHead = 0x1A
    KeyboardTail = 0x1C
    KeyboardBufferStart = 0x1E
    KeyboardBufferEnd = 0x3E
    CtrlCKey = 0x2E03
    HighWaterBytes = 4
    // The title row's program name and the last letter of its notice.
    TitleNameCell = 6 * 2
    TitleNoticeEndCell = 59 * 2

    .text
    .globl _start
_start:
    cld
    movb PspTailLength, %bl
    xorb %bh, %bh
    movb $0, PspTail(%bx)
    movw $PspTail, textAt
next:
    call SkipBlanks
    movw textAt, %si
    lodsb
    movw %si, textAt
    cmpb $'M', %al
    je CommandMode
    cmpb $'T', %al
    je CommandTime
    cmpb $'D', %al
    je CommandDtr
    cmpb $'K', %al
    je CommandKey
    cmpb $'W', %al
    je CommandWait
    cmpb $'S', %al
    je CommandScreen
    cmpb $'V', %al
    je CommandVectors
    cmpb $'X', %al
    je CommandExitCode
    cmpb $'C', %al
    je CommandCopy
    cmpb $'H', %al
    je CommandHighWater
    cmpb $'R', %al
    je CommandResident
    cmpb $'B', %al
    je CommandBreakAtCell
    cmpb $'G', %al
    je CommandCtrlBreakAtCell
    cmpb $'F', %al
    je CommandFailCreates
    movw $(DosExitCall << 8), %ax
    int $DosInt

CommandMode:
    movw $0x0003, %ax
    int $0x10
    jmp next

CommandTime:
    call ReadHex
    pushw %dx
    call ReadHex
    popw %cx
    movb $0x01, %ah
    int $0x1A
    jmp next

CommandDtr:
    movw $Com1ModemControl, %dx
    movb $DtrAndRts, %al
    outb %al, %dx
    pushw %es
    movw $BiosDataSegment, %ax
    movw %ax, %es
    movw %es:BiosTickLow, %bx
1:  movw $Com1ModemStatus, %dx
    inb %dx, %al
    testb $CarrierDetect, %al
    jnz 2f
    movw %es:BiosTickLow, %ax
    subw %bx, %ax
    cmpw $CarrierWaitTicks, %ax
    jb 1b
2:  popw %es
    jmp next

CommandWait:
    call ReadHex
    pushw %es
    movw $BiosDataSegment, %ax
    movw %ax, %es
    movw %es:BiosTickLow, %bx
1:  movw %es:BiosTickLow, %ax
    subw %bx, %ax
    cmpw %dx, %ax
    jb 1b
    popw %es
    jmp next

CommandKey:
    call ReadHex
    movw %dx, %cx
    movb $0x05, %ah
    int $0x16
    jmp next

// CX bytes from DS:SI into the work buffer.
CopyIn:
    pushw %cx
    movw $work, %di
    rep movsb
    popw %cx
    pushw %cs
    popw %ds
    ret

CommandScreen:
    movw $ColourText, %ax
    movw %ax, %ds
    xorw %si, %si
    movw $ScreenBytes, %cx
    call CopyIn
    call WriteWork
    jmp next

CommandVectors:
    xorw %ax, %ax
    movw %ax, %ds
    xorw %si, %si
    movw $VectorTableBytes, %cx
    call CopyIn
    inb $PicMasterMask, %al
    movb %al, work + VectorTableBytes
    inb $PicSlaveMask, %al
    movb %al, work + VectorTableBytes + 1
    movw $VectorTableBytes + 2, %cx
    call WriteWork
    jmp next

CommandExitCode:
    movb $DosReturnCode, %ah
    int $DosInt
    movb %al, work
    movw $1, %cx
    call WriteWork
    jmp next

CommandHighWater:
    movw $BiosDataSegment, %ax
    movw %ax, %ds
    movw $InterApplicationArea, %si
    movw $HighWaterBytes, %cx
    call CopyIn
    pushw %es
    movw $BiosDataSegment, %ax
    movw %ax, %es
    xorl %eax, %eax
    movl %eax, %es:InterApplicationArea
    popw %es
    movw $HighWaterBytes, %cx
    call WriteWork
    jmp next

CommandCopy:
    movw $(DosGetVector << 8) | TimerTickVector, %ax
    int $DosInt
    pushw %es
    popw %ds
    pushw %cs
    popw %es
    movw $titleScreen, %si
    movw $ScreenBytes, %cx
    cmpb $1, titleTaken      // in the resident copy's segment
    je 1f
    xorw %cx, %cx
1:  call CopyIn
    call WriteWork
    jmp next

CommandFailCreates:
    call ReadHex
    movb %dl, criticalCode
    movw $(DosGetVector << 8) | DosVector, %ax
    int $DosInt
    movw %bx, oldDos
    movw %es, oldDos + 2
    pushw %ds
    popw %es
    movw $DosHandler, %dx
    movw $(DosSetVector << 8) | DosVector, %ax
    int $DosInt
    jmp CommandResident

CommandCtrlBreakAtCell:
    movb $1, breakInterrupt
CommandBreakAtCell:
    call ReadHex
    movw %dx, breakCell
    call ReadHex
    movb %dl, breakChar
    call ReadHex
    movb %dl, breakDelay
    movb $1, breakArmed
CommandResident:
    movw $(DosGetVector << 8) | TimerTickVector, %ax
    int $DosInt
    movw %bx, oldTick
    movw %es, oldTick + 2
    pushw %ds
    popw %es
    movw $TickHandler, %dx
    movw $(DosSetVector << 8) | TimerTickVector, %ax
    int $DosInt
    movw $_end + 15, %dx
    shrw $4, %dx
    movw $(DosKeepResident << 8), %ax
    int $DosInt

// The timer tick: once row 1 holds the title, the screen is copied once;
// once the watched cell shows its character, Ctrl-C is typed once.
TickHandler:
    pushw %ax
    pushw %cx
    pushw %si
    pushw %di
    pushw %ds
    pushw %es
    movw $ColourText, %ax
    movw %ax, %ds
    cmpb $0, %cs:titleTaken
    jne 1f
    cmpb $'V', TitleNameCell
    jne 1f
    cmpb $'l', TitleNoticeEndCell
    jne 1f
    pushw %cs
    popw %es
    xorw %si, %si
    movw $titleScreen, %di
    movw $ScreenBytes / 2, %cx
    cld
    rep movsw
    movb $1, %cs:titleTaken
1:  cmpb $0, %cs:breakArmed
    je 2f
    cmpb $2, %cs:breakArmed  // 2: the character has shown, the delay runs
    je 4f
    movw %cs:breakCell, %si
    movb %cs:breakChar, %al
    cmpb %al, (%si)
    jne 2f
    movb $2, %cs:breakArmed
4:  cmpb $0, %cs:breakDelay
    je 5f
    decb %cs:breakDelay
    jmp 2f
5:  movb $0, %cs:breakArmed
    cmpb $0, %cs:breakInterrupt
    je 6f
    int $BiosBreakVector
    jmp 2f
6:
    // Ctrl-C into the BIOS keyboard buffer, as the keyboard interrupt puts it.
    movw $BiosDataSegment, %ax
    movw %ax, %ds
    movw KeyboardTail, %si
    leaw 2(%si), %di
    cmpw $KeyboardBufferEnd, %di
    jb 3f
    movw $KeyboardBufferStart, %di
3:  cmpw KeyboardHead, %di
    je 2f
    movw $CtrlCKey, (%si)
    movw %di, KeyboardTail
2:  popw %es
    popw %ds
    popw %di
    popw %si
    popw %cx
    popw %ax
    ljmp *%cs:oldTick

// INT 21h while F is armed: a create (3Ch) of a name on drive R: goes to
// INT 24h as a drive that is not ready; "fail" makes it return error 83
// with the carry set, any other answer lets the create go on.
DosHandler:
    cmpb $DosCreate, %ah
    jne 3f
    pushw %ax
    pushw %si
    movw %dx, %si
    movb (%si), %al
    orb $0x20, %al
    cmpb $'r', %al
    jne 2f
    cmpb $':', 1(%si)
    jne 2f
    popw %si
    popw %ax
    pushw %di
    pushw %bp
    pushw %si
    movb $CriticalWriteFailRetryIgnore, %ah
    movb $DriveR, %al
    movzbw %cs:criticalCode, %di
    int $CriticalErrorVector
    popw %si
    popw %bp
    popw %di
    cmpb $CriticalFail, %al
    jne 1f
    movw $FailedByCriticalError, %ax
    pushw %bp
    movw %sp, %bp
    orw $CarryFlag, 6(%bp)   // the caller's flags, behind BP, IP and CS
    popw %bp
    iret
1:  movb $DosCreate, %ah
    jmp 3f
2:  popw %si
    popw %ax
3:  ljmp *%cs:oldDos

SkipBlanks:
    movw textAt, %si
1:  cmpb $' ', (%si)
    jne 2f
    incw %si
    jmp 1b
2:  movw %si, textAt
    ret

// DX the next hexadecimal word of the text.
ReadHex:
    call SkipBlanks
    xorw %dx, %dx
1:  movb (%si), %al
    subb $'0', %al
    jb 3f
    cmpb $9, %al
    jbe 2f
    subb $'A' - '0' - 10, %al
    cmpb $10, %al
    jb 3f
    cmpb $15, %al
    ja 3f
2:  shlw $4, %dx
    orb %al, %dl
    incw %si
    jmp 1b
3:  movw %si, textAt
    ret

// Creates the file named next in the text and writes CX bytes of the
// work buffer into it.
WriteWork:
    pushw %cx
    call SkipBlanks
    movw %si, %dx
1:  lodsb
    cmpb $' ', %al
    je 2f
    cmpb $0, %al
    jne 1b
2:  movb $0, -1(%si)
    cmpb $' ', %al
    je 3f
    decw %si                 // the text's own end stays the end
3:  movw %si, textAt
    movb $DosCreate, %ah
    xorw %cx, %cx
    int $DosInt
    popw %cx
    movw %ax, %bx
    movw $work, %dx
    jcxz 4f
    movb $DosWrite, %ah
    int $DosInt
4:  movb $DosClose, %ah
    int $DosInt
    ret

    .data
textAt: .word 0
titleTaken: .byte 0
breakArmed: .byte 0
breakChar: .byte 0
breakDelay: .byte 0
breakInterrupt: .byte 0
breakCell: .word 0
oldTick: .long 0
oldDos: .long 0
criticalCode: .byte 0
    .bss
titleScreen: .skip ScreenBytes
work: .skip ScreenBytes

    .section .note.GNU-stack, "", @progbits
