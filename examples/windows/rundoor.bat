@echo off
rem Vellamore for a Windows BBS that passes the caller's socket in DOOR32.SYS
rem (comm type 2). The node's directory, where the BBS writes DOOR32.SYS, is
rem the first argument, or the directory the BBS starts this batch in. Drive R:
rem is the directory that holds \WC30\WCWORK\NODEn\USERINFO.DAT for every node n.
if not "%~1"=="" cd /d "%~1"
set VELLAMORE_DRIVE_R=C:\BBS
set VELLAMORE_SCREEN=none
C:\DOORS\VELLAMORE\VELLAMORE.EXE C:\DOORS\VELLAMORE\DOOR32.CFG
