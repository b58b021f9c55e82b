#pragma once

// Keeps the ALSA library's own error reports off standard error. Where there
// is no sound card, SDL's ALSA output makes the library print a screenful of
// configuration errors ("ALSA lib confmisc.c:...") ahead of the program's own
// message, which says what went wrong and what to do. The library is loaded
// here and stays loaded, so SDL's later load of it finds the same copy with
// the reports already turned off. Returns false where the library is not
// installed (nothing to silence then). Safe to call again.
bool silenceAlsaMessages();
