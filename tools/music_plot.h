#pragma once

#include <filesystem>

// Decodes an MP3 and writes a waveform and a spectrogram of it as PNG files
// into a folder, marking the times where the pictures change, and prints
// its length, level and peaks: for checking the soundtrack by eye.
// Returns a process exit status.
int plotMusic(const std::filesystem::path& mp3, const std::filesystem::path& outDir);
