#pragma once

// Shows a message box without owner window and returns when it is closed.
// `detail`, when given, is one more line on standard error only: which
// file, why, what to do.
void showMessage(const char* caption, const char* text, const char* detail = nullptr);

// Shows the message, then ends the program with status 1: for resources the
// demo cannot run without.
[[noreturn]] void fatalMessage(const char* caption, const char* text, const char* detail = nullptr);
