@echo off
rem Both instruments in windows side by side, fed by sim-bridge's demonstration flight.
rem The bridge runs minimised in the taskbar: close it to end the flight.
start "" "%~dp0PelionPFD.exe" --windowed
start "" "%~dp0VantrelOstra.exe" --windowed
start "sim-bridge: demo flight" /min "%~dp0sim-bridge.exe" --sim demo
