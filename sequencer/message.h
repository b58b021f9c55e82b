#pragma once

// Shows a message box without owner window and returns when it is closed.
void showMessage(const char* caption, const char* text);

// Shows the message, then ends the program with status 1: for resources the
// demo cannot run without.
[[noreturn]] void fatalMessage(const char* caption, const char* text);
