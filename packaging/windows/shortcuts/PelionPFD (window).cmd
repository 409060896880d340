@echo off
rem PelionPFD in an ordinary window, scaled to fit the desktop.
start "" "%~dp0PelionPFD.exe" --windowed
