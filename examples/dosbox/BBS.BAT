@echo off
rem The door step of a DOS BBS for the caller on node 1: the BBS has
rem written C:\NODE1\DOOR.SYS; the door reads it, takes COM1 and
rem gives the caller the minutes of the call back; then the BBS goes on.
C:\VELLAMOR.COM C:\DOOR.CFG
echo The caller is back at the BBS.
