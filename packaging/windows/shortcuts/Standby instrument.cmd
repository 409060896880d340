@echo off
rem The VantrelOstra standby instrument in an ordinary window.
start "" "%~dp0VantrelOstra.exe" --windowed
