@ECHO OFF
REM The BBS runs this for a caller after writing DOOR.SYS into R:\DROP\
REM (line 2 of DOOR.CFG). R: is the drive that holds WC30\WCWORK\NODEn\.
REM A port on a non-standard IRQ: VELLAMOR.COM DOOR.CFG 5
REM A run-time error report ("Runtime error NNN at ...") goes to standard
REM output, here appended to VELLAMOR.LOG.
CD \DOORS\VELLAMOR
VELLAMOR.COM DOOR.CFG >> VELLAMOR.LOG
