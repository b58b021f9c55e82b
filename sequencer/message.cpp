/*
 * Thin wrappers over the platform message box, where the fatal one exits with status 1 once the
 * box is closed.
 */
#include "sequencer/message.h"

#include "platform/message_box.h"
#include "platform/process.h"

void showMessage(const char* caption, const char* text, const char* detail) { messageBox(caption, text, detail); }

void fatalMessage(const char* caption, const char* text, const char* detail)
{
    showMessage(caption, text, detail);
    exitProcess(1);
}
