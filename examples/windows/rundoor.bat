@echo off
rem Vellamore for a Windows BBS:
rem   RUNDOOR.BAT [node directory] [configuration] [/L or IRQ]
rem The door is the VELLAMORE.EXE beside this batch file, wherever its folder
rem is. It starts in the node's directory, where the BBS wrote the drop file:
rem the first argument, or the directory the BBS starts this batch in. The
rem configuration is the second argument, or DOOR32.CFG beside this batch.
rem Drive R: holds WC30\WCWORK\NODEn\USERINFO.DAT for every node n: set
rem VELLAMORE_DRIVE_R to the BBS's (below, or in VELLAMORE.INI beside the
rem configuration); unset, it is this folder, with its sample node tree.
rem The door draws its local screen in the console; a BBS that runs as a
rem service, with no one at the console, sets VELLAMORE_SCREEN=none.
setlocal
rem set VELLAMORE_DRIVE_R=C:\BBS
if not "%VELLAMORE_DRIVE_R%"=="" goto drive_set
set VELLAMORE_DRIVE_R=%~dp0
set VELLAMORE_DRIVE_R=%VELLAMORE_DRIVE_R:~0,-1%
:drive_set
if not "%~1"=="" if not "%~1"=="." cd /d "%~1"
set DOORCFG=%~2
if "%DOORCFG%"=="" set DOORCFG=%~dp0DOOR32.CFG
if exist "%DOORCFG%" goto run
if exist "%~dp0%DOORCFG%" set DOORCFG=%~dp0%DOORCFG%
:run
"%~dp0VELLAMORE.EXE" "%DOORCFG%" %3
