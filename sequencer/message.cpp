#include "sequencer/message.h"

#include "platform/message_box.h"
#include "platform/process.h"

void showMessage(const char* caption, const char* text) { messageBox(caption, text); }

void fatalMessage(const char* caption, const char* text)
{
    showMessage(caption, text);
    exitProcess(1);
}
