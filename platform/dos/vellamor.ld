/* VELLAMOR.COM: one segment, the image loaded at offset 100h behind the
   program segment prefix, then the BSS, the interrupt stack and the
   program's stack. The output is a flat binary of the loaded part. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

ISR_STACK_SIZE = 1024;
MAIN_STACK_SIZE = 4096;
/* SP must stay below 64 KB with the upper word of ESP zero. */
SEGMENT_LIMIT = 0xFFF0;

SECTIONS
{
  . = 0x100;
  .text : {
    KEEP(*(.text.start))
    *(.text .text.*)
  }
  .rodata : {
    *(.rodata.start)
    *(.rodata .rodata.*)
  }
  .data : {
    *(.data .data.*)
  }
  __image_end = .;
  .bss (NOLOAD) : ALIGN(4) {
    __bss_start = .;
    *(.bss.start)
    *(.bss .bss.* COMMON)
    . = ALIGN(4);
    __bss_end = .;
  }
  __stack_bottom = __bss_end;
  __isr_stack_bottom = __stack_bottom;
  __isr_stack_top = __isr_stack_bottom + ISR_STACK_SIZE;
  __main_stack_bottom = __isr_stack_top;
  __stack_top = __main_stack_bottom + MAIN_STACK_SIZE;
  __memory_paragraphs = (__stack_top + 15) / 16;

  .init_array : { KEEP(*(.init_array .init_array.*)) }
  .ctors : { KEEP(*(.ctors .ctors.*)) }
  .fini_array : { KEEP(*(.fini_array .fini_array.*)) }
  .dtors : { KEEP(*(.dtors .dtors.*)) }

  /DISCARD/ : {
    *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.gcc_except_table*)
  }
}

ASSERT(SIZEOF(.init_array) == 0 && SIZEOF(.ctors) == 0,
       "VELLAMOR.COM: a global needs a static constructor; the DOS start-up runs none (make it constinit)");
ASSERT(SIZEOF(.fini_array) == 0 && SIZEOF(.dtors) == 0,
       "VELLAMOR.COM: a global needs a static destructor; the DOS end runs none");
ASSERT(__stack_top <= SEGMENT_LIMIT,
       "VELLAMOR.COM: image + BSS + stacks do not fit the 64 KB segment");
