/*
 * Defines the three arrow-key flags, each starting at 0, no press pending.
 */
#include "host/key_flags.h"

int32_t seekBackFlag = 0;
int32_t syncMarkFlag = 0;
int32_t seekForwardFlag = 0;
