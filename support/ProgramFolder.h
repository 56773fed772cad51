#pragma once

#include <QString>

// The program's folder: the folder of the running executable, with a trailing '/'. Every file
// read or written by fixed name (key, settings, languages, gain programs, plug-ins, logs) lies here.
QString ProgramFolder();

// Points ProgramFolder() at another folder (tests). An empty text returns to the executable's folder.
void SetProgramFolder(const QString& folder);

// The running program's base name ("tolvane", "tolvane-cli").
QString ProgramName();

// The settings file: the window program's name with ".ini" in the program's folder. The
// command-line program reads the same file.
QString SettingsFilePath();
