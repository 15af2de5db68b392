// Start-up and end of VELLAMOR.COM, and the entries that DOS and the PC
// call: the Ctrl-Break handlers, the critical-error handler and the serial
// interrupt entry.
//
// DOS loads a .COM at offset 100h of one segment with CS = DS = ES = SS.
// The compiled code is 32-bit code with size prefixes: it assumes
// DS = ES = SS = CS and addresses through 32-bit registers, so the upper
// word of ESP must stay zero.

    .code16

// DOS services (INT 21h, function number in AH).
    DosInt = 0x21
    DosPrintString = 0x09
    DosGetVersion = 0x30
    DosSetVector = 0x25
    DosGetVector = 0x35
    DosTerminate = 0x4C

// Vectors the program takes from start to end.
    BiosBreakVector = 0x1B
    DosBreakVector = 0x23
    CriticalErrorVector = 0x24

// Program segment prefix.
    PspMemoryTop = 0x02
    PspTailLength = 0x80
    PspTail = 0x81
    TailLimit = 127

// The critical-error handler's answer: fail the call (DOS 3.1 or later).
    CriticalFail = 3

// Exit code when the program cannot run at all.
    CannotRun = 1

    LeastDosMajor = 3
    LeastDosMinor = 10

    FlagsTopNibble = 0xF000
    FlagsLowBits = 0x0FFF

    Blank = 0x20
    StackMark = 0xA5     // fills the stacks at start for the high-water measurement
    Tab = 0x09
    Cr = 0x0D

    .section .text.start, "ax"
    .globl _start
_start:
    cld

    // A 386 or later: the 8086 keeps flags bits 12 to 15 set, the 286 in
    // real mode keeps them clear; only a 386 lets a program change them.
    pushfw
    popw %ax
    movw %ax, %cx
    andw $FlagsLowBits, %ax
    pushw %ax
    popfw
    pushfw
    popw %ax
    andw $FlagsTopNibble, %ax
    cmpw $FlagsTopNibble, %ax
    je .Lno386
    movw %cx, %ax
    orw $FlagsTopNibble, %ax
    pushw %ax
    popfw
    pushfw
    popw %ax
    pushw %cx
    popfw
    testw $FlagsTopNibble, %ax
    jz .Lno386

    // DOS 3.1 or later: the critical-error handler's "fail" answer is 3.1's.
    movb $DosGetVersion, %ah
    int $DosInt
    cmpb $LeastDosMajor, %al
    jb .Lolddos
    ja 1f
    cmpb $LeastDosMinor, %ah
    jb .Lolddos
1:
    // The segment must hold the image, the BSS and both stacks.
    movw PspMemoryTop, %ax
    movw %cs, %bx
    subw %bx, %ax
    cmpw $__memory_paragraphs, %ax
    jb .Lnomemory

    // Zero the BSS, mark the stacks for the high-water measurement, and
    // move onto the program's stack.
    movw $__bss_start, %di
    movw $__bss_end, %cx
    subw %di, %cx
    xorb %al, %al
    rep stosb
    movw $__stack_bottom, %di
    movw $__stack_top, %cx
    subw %di, %cx
    movb $StackMark, %al
    rep stosb
    cli
    movl $__stack_top, %esp
    sti

    // Take the Ctrl-Break and critical-error vectors.
    movb $BiosBreakVector, %al
    movw $savedBiosBreak, %di
    movw $BreakHandler, %dx
    call TakeVector
    movb $DosBreakVector, %al
    movw $savedDosBreak, %di
    movw $BreakHandler, %dx
    call TakeVector
    movb $CriticalErrorVector, %al
    movw $savedCriticalError, %di
    movw $CriticalErrorHandler, %dx
    call TakeVector

    call SplitCommandTail

    calll _Z7RunDoorv
    pushl $0
    pushl $0
    jmp DosExit

.Lno386:
    movw $no386Message, %dx
    jmp .Lrefuse
.Lolddos:
    movw $oldDosMessage, %dx
    jmp .Lrefuse
.Lnomemory:
    movw $noMemoryMessage, %dx
.Lrefuse:
    movb $DosPrintString, %ah
    int $DosInt
    movw $(DosTerminate << 8) | CannotRun, %ax
    int $DosInt

// AL the vector, DI where its old value goes, DX the new handler in CS.
TakeVector:
    pushw %ax
    movb $DosGetVector, %ah
    int $DosInt
    movw %bx, (%di)
    movw %es, 2(%di)
    pushw %ds
    popw %es
    popw %ax
    movb $DosSetVector, %ah
    int $DosInt
    ret

// AL the vector, SI where its old value is.
GiveBackVector:
    movb $DosSetVector, %ah
    pushw %ds
    ldsw (%si), %dx
    int $DosInt
    popw %ds
    ret

// Splits the command tail at blanks into DosArgumentStart/DosArgumentLength
// (offsets and lengths in the segment prefix) and DosArgumentTotal.
SplitCommandTail:
    movw $PspTail, %si
    movb PspTailLength, %cl
    cmpb $TailLimit, %cl
    jbe 1f
    movb $TailLimit, %cl
1:  xorb %ch, %ch
    addw %si, %cx           // CX: end of the tail
    xorw %bx, %bx           // BX: arguments found
.Lskip:
    cmpw %cx, %si
    jae .Ldone
    movb (%si), %al
    cmpb $Cr, %al
    je .Ldone
    cmpb $Blank, %al
    je 2f
    cmpb $Tab, %al
    jne .Lword
2:  incw %si
    jmp .Lskip
.Lword:
    movw %si, %dx
    movb %dl, DosArgumentStart(%bx)
.Lscan:
    incw %si
    cmpw %cx, %si
    jae .Lend
    movb (%si), %al
    cmpb $Cr, %al
    je .Lend
    cmpb $Blank, %al
    je .Lend
    cmpb $Tab, %al
    jne .Lscan
.Lend:
    movw %si, %ax
    subw %dx, %ax
    movb %al, DosArgumentLength(%bx)
    incw %bx
    jmp .Lskip
.Ldone:
    movb %bl, DosArgumentTotal
    ret

// [[noreturn]] void DosExit(uint32_t exitCode), called with calll: gives
// back the vectors taken at start (the serial vector is given back by the
// port's close) and ends the program with the exit code.
    .globl DosExit
DosExit:
    movw %sp, %bp
    movb 4(%bp), %bl
.ifdef STACK_PROBE
    call ReportStackHighWater
.endif
    movb $CriticalErrorVector, %al
    movw $savedCriticalError, %si
    call GiveBackVector
    movb $DosBreakVector, %al
    movw $savedDosBreak, %si
    call GiveBackVector
    movb $BiosBreakVector, %al
    movw $savedBiosBreak, %si
    call GiveBackVector
    movb %bl, %al
    movb $DosTerminate, %ah
    int $DosInt

.ifdef STACK_PROBE
// Measurement build only: the deepest use of each stack goes to the BIOS's
// inter-application area (0040:00F0 the program's stack, 0040:00F2 the
// interrupt stack) for the benchmark's helper to collect.
    BiosDataSegment = 0x40
    InterApplicationArea = 0xF0
ReportStackHighWater:
    pushw %es
    movw $__main_stack_bottom, %di
    movw $__stack_top, %cx
    call UsedBytes
    pushw %ax
    movw $__isr_stack_bottom, %di
    movw $__isr_stack_top, %cx
    call UsedBytes
    popw %dx
    movw $BiosDataSegment, %cx
    movw %cx, %es
    movw %dx, %es:InterApplicationArea
    movw %ax, %es:InterApplicationArea + 2
    popw %es
    ret
// DI start, CX end of a stack: AX the bytes from its deepest change to its end.
UsedBytes:
    movw %cx, %dx
    subw %di, %cx
    movb $StackMark, %al
    repe scasb
    movw %dx, %ax
    je 1f
    decw %di
1:  subw %di, %ax
    ret
.endif

// INT 1Bh (the BIOS's Ctrl-Break) and INT 23h (DOS's Ctrl-C): only note the
// break; the program takes it at its next console output or input.
BreakHandler:
    movb $1, %cs:DosBreakPending
    iret

// INT 24h: note the critical-error code (low byte of DI) and fail the call,
// so DOS returns error 83 to the program instead of asking the user.
CriticalErrorHandler:
    movw %di, %cs:DosCriticalErrorCode
    movb $CriticalFail, %al
    iret

// The serial interrupt: it may arrive while DOS or the BIOS runs on their
// own stack, so the handler runs on a stack of its own in the program's
// segment, with every register the compiled code may touch saved.
    .globl DosSerialEntry
DosSerialEntry:
    pushal
    pushw %ds
    pushw %es
    pushw %fs
    pushw %gs
    movw %cs, %ax
    movw %ax, %ds
    movw %ax, %es
    movw %ss, interruptedStack + 4
    movl %esp, interruptedStack
    movw %ax, %ss
    movl $__isr_stack_top, %esp
    cld
    calll _Z13PortInterruptv
    lssl interruptedStack, %esp
    popw %gs
    popw %fs
    popw %es
    popw %ds
    popal
    iret

    .section .rodata.start, "a"
no386Message:
    .ascii "Vellamore needs an 80386 or later processor.\r\n$"
oldDosMessage:
    .ascii "Vellamore needs DOS 3.1 or later.\r\n$"
noMemoryMessage:
    .ascii "Vellamore needs more free memory.\r\n$"

    .section .bss.start, "aw", @nobits
    .globl DosBreakPending, DosCriticalErrorCode
    .globl DosArgumentTotal, DosArgumentStart, DosArgumentLength
    .balign 4
savedBiosBreak: .skip 4
savedDosBreak: .skip 4
savedCriticalError: .skip 4
interruptedStack: .skip 8
DosCriticalErrorCode: .skip 2
DosBreakPending: .skip 1
DosArgumentTotal: .skip 1
DosArgumentStart: .skip TailLimit / 2 + 1
DosArgumentLength: .skip TailLimit / 2 + 1

    .section .note.GNU-stack, "", @progbits
